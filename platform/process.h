// Ending the program. Every way out restores the terminal first, then writes what the program
// leaves on the screen to the normal screen, so the operator still reads it in the shell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos_failure.h"

namespace platform {

// The fatal rule for unhandled file errors: restores the terminal, prints
// "Runtime error N at PLACE." and exits with code N.
[[noreturn]] void RuntimeError(int code, std::string_view place);
// The same for a named failure: "Runtime error 5 at writing C:\QLM\FILEAREA.QLM (5, access
// denied)."
[[noreturn]] void RuntimeError(const dos::Failure& failure);

// Where the text of an end goes once the terminal is restored.
enum class Stream { kOut, kErr };

// A normal end: restores the terminal, prints the text (code page 437 bytes, "\n" separated
// lines; empty prints nothing) on the stream and exits with the code.
[[noreturn]] void EndProgram(int code, std::string_view text = {}, Stream stream = Stream::kOut);

// Sends the "Runtime error" line to standard error instead of standard output (the batch tool,
// whose standard output may be data).
void RuntimeErrorsToStandardError();

// Tests replace the final exit: the handler gets the exit code and the text the program would
// have printed ("Runtime error ..." included). It must not return (tests throw).
using ExitHandler = std::function<void(int code, const std::string& text)>;
void OnExit(ExitHandler handler);
// The same with the stream the text would have gone to.
using ExitStreamHandler = std::function<void(int code, const std::string& text, Stream stream)>;
void OnExitWithStream(ExitStreamHandler handler);

// Installs SIGTERM/SIGHUP/SIGINT handlers that restore the terminal before the process dies, and
// ignores SIGXFSZ (IgnoreFileSizeSignal).
void InstallSignalHandlers();
// A write past the file-size limit then fails with 101 and takes the program's own failure path
// instead of killing it with a torn file.
void IgnoreFileSizeSignal();

// Standard output is output too: flushes it and answers code, or, when it could not be written
// in full (a full disk), says so in one line on standard error ("qlmfe: standard
// output: cannot be written (DOS error 101, disk full)") and answers 1 (code itself when that
// is a failure already). For --help and --version as for qlmtool's commands.
int StandardOutputWritten(const char* program, int code = 0);
// Writes the text of --help or --version to standard output; the exit code as above.
int PrintInfo(const char* program, std::string_view text);

// The editors' exit code for a start that cannot be (EX_USAGE): no DOS error code and no runtime
// error takes it, so a host's batch line can tell it apart.
inline constexpr int kUsageError = 64;
// What keeps an editor from starting its screen: a drive table that cannot place the home, or
// standard input or output that is no terminal. Says so in one line on standard error naming the
// program and answers kUsageError; 0 when the editor can start.
int EditorStartProblem(const char* program);

// Code page 437 byte to UTF-8, for all 256 codes (control codes as their glyphs).
std::string Cp437ToUtf8(std::string_view bytes);

// The Unicode character shown for a code page 437 byte (0 shows as a blank), and back: the code
// of a typed character, or -1 when code page 437 has none.
char32_t Cp437CodePoint(uint8_t code);
int UnicodeToCp437(char32_t c);

} // namespace platform
