// The output helpers through which every byte of the job stream (and every stage message) is
// written, and the optional job copy that mirrors them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace jobfilter {

// Block size for moving document bytes: the standard output buffer, the converter pipe, the file
// read.
inline constexpr std::size_t kStreamBufferSize = 256 * 1024;

// The job-copy file, or nullptr when no copy is made. Every helper writes to it first.
extern std::FILE* gJobFilefp;

// Each writes the bytes to the job copy (when open), then to `stream`, and returns what the write
// to `stream` returns.
std::size_t Utlfwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream);
int Utlfputs(const char* text, std::FILE* stream);
int Utlfputs(std::string_view text, std::FILE* stream);
int Utlfputc(int byte, std::FILE* stream);

// Creates the job-copy file "vq<YYYYmmddHHMMSS>.job" in `tmpdir` when `flagPath` exists. The file
// is created exclusively, never through a symbolic link, and without access for others, so a
// second job in the same second gets no copy rather than overwriting the first. Returns the path
// (empty when no copy is made); a missing or overlong `tmpdir` is reported on standard error.
std::string OpenJobCopy(const std::string& flagPath, const char* tmpdir);

// Closes the job copy after a complete run and gives it its final permission (0660).
void FinishJobCopy();

}  // namespace jobfilter
