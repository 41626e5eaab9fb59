// Ends in std::terminate with an exception in flight, to show what the
// replacement terminate handler prints.
#include <stdexcept>

int main() { throw std::runtime_error("probe failure"); }
