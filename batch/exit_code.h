// What ended an operation, and the exit code a script sees for it.
#pragma once

enum class ExitCode : int {
  Success = 0,
  LibraryError = 1,    // the library reported an error or found no dongle
  BadUsage = 2,        // bad usage, or a number or text that does not convert
  LibraryMissing = 3,  // Tessik.dll not loaded, or it lacks an entry the command needs
  Mismatch = 4,        // a batch row did not read back as written
  ResultLost = 5,      // the result could not be written to standard output
  Unexpected = 6,      // the program itself failed, e.g. out of memory
  Interrupted = 130,   // Ctrl+C, Ctrl+Break or the console closed: stopped after the step in progress
};

enum class Failure {
  None,
  LibraryError,    // a negative library result
  NoDongle,        // TSK_Find found none
  BadUsage,        // the command line or a row of a batch file
  BadNumber,       // UID or block that number entry does not convert
  BadText,         // a text the code page cannot hold
  LibraryMissing,  // not loaded, or an entry the command needs is empty
  Mismatch,        // read back differs from what was written
};

ExitCode ExitCodeFor(Failure failure);

// A batch ends with the highest code of its failed rows.
ExitCode Worse(ExitCode a, ExitCode b);
