/*
 * Binds the program to the real alsa-lib: a table of its functions for callers to go through, and
 * a handler that turns the library's error reports into single log entries.
 */
#include "AlsaApi.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Log.h"

namespace platform {
namespace {

void LogAlsaError(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  // Cuts a message longer than 511 characters instead of overrunning the buffer.
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string entry = "ALSA: ";
  entry += text;
  // A zero err carries no error code, so there is no reason text to add.
  if (err != 0) {
    entry += ": ";
    entry += snd_strerror(err);
  }
  // Where in alsa-lib it came from helps when a plugin misbehaves.
  char where[256];
  std::snprintf(where, sizeof where, " (%s:%d %s)", file ? file : "?", line,
                function ? function : "?");
  entry += where;
  Log(entry);
}

}  // namespace

const AlsaApi& RealAlsaApi() {
  // Entries are matched to AlsaApi's fields by position, so both orders must change together. The
  // table is built once, on the first call.
  static const AlsaApi api{
      snd_pcm_open,
      snd_pcm_close,
      snd_pcm_nonblock,
      snd_pcm_set_params,
      snd_pcm_get_params,
      snd_pcm_writei,
      snd_pcm_prepare,
      snd_pcm_drop,
      snd_pcm_resume,
      snd_pcm_start,
      snd_pcm_state,
      snd_pcm_delay,
      snd_device_name_hint,
      snd_device_name_get_hint,
      snd_device_name_free_hint,
  };
  return api;
}

// The handler is a library-wide setting, so it also catches errors from calls made outside the
// table.
void RouteAlsaErrorsToLog() { snd_lib_error_set_handler(LogAlsaError); }

}  // namespace platform
