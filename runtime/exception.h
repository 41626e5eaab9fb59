// Errors raised by command handlers. The application object catches them at
// the message-dispatch boundary and shows their message in its error box.
#pragma once

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message) : message_(std::move(message)) {}
  const std::wstring& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return "Exception (see Message())"; }

 private:
  std::wstring message_;
};

// A typed text that is not an integer.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A text that the client library's single-byte code page cannot hold.
class EEncodingError : public Exception {
 public:
  using Exception::Exception;
};
