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
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string entry = "ALSA: ";
  entry += text;
  if (err != 0) {
    entry += ": ";
    entry += snd_strerror(err);
  }
  // Where in alsa-lib it came from helps when a plugin misbehaves.
  char where[256];
  std::snprintf(where, sizeof where, " (%s:%d %s)", file ? file : "?", line,
                function ? function : "?");
  entry += where;
  LogDetail(entry);
}

// alsa-lib keeps the configuration it read first for the life of the process,
// hooks and all: "default" would stay whatever it was before the sound server
// started. A tree of our own, read for this open and released after it, sees
// the machine as it is now; it costs about a millisecond.
int OpenWithFreshConfiguration(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream,
                               int mode) {
  snd_config_t* top = nullptr;
  snd_config_update_t* update = nullptr;
  int err = snd_config_update_r(&top, &update, nullptr);
  if (err < 0 || !top) {
    if (update) snd_config_update_free(update);
    return snd_pcm_open(pcm, name, stream, mode);
  }
  err = snd_pcm_open_lconf(pcm, name, stream, mode, top);
  snd_config_delete(top);
  snd_config_update_free(update);
  return err;
}

int SetAvailMin(snd_pcm_t* pcm, snd_pcm_uframes_t frames) {
  snd_pcm_sw_params_t* params = nullptr;
  snd_pcm_sw_params_alloca(&params);
  int err = snd_pcm_sw_params_current(pcm, params);
  if (err == 0) err = snd_pcm_sw_params_set_avail_min(pcm, params, frames);
  if (err == 0) err = snd_pcm_sw_params(pcm, params);
  return err;
}

}  // namespace

const AlsaApi& RealAlsaApi() {
  static const AlsaApi api{
      OpenWithFreshConfiguration,
      snd_pcm_close,
      snd_pcm_set_params,
      snd_pcm_get_params,
      SetAvailMin,
      snd_pcm_type,
      snd_pcm_avail_update,
      snd_pcm_writei,
      snd_pcm_prepare,
      snd_pcm_drop,
      snd_pcm_resume,
      snd_pcm_delay,
      snd_pcm_poll_descriptors_count,
      snd_pcm_poll_descriptors,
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
