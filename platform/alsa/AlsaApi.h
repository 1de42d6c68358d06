// The ALSA calls the sound backend makes, gathered in one table so that a
// test can put faults in their place: an underrun, a suspend, a device that
// vanishes, an open that fails.
#pragma once
#include <alsa/asoundlib.h>

namespace platform {

struct AlsaApi {
  int (*pcmOpen)(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode);
  int (*pcmClose)(snd_pcm_t* pcm);
  int (*pcmNonblock)(snd_pcm_t* pcm, int nonblock);
  int (*pcmSetParams)(snd_pcm_t* pcm, snd_pcm_format_t format, snd_pcm_access_t access,
                      unsigned int channels, unsigned int rate, int softResample,
                      unsigned int latencyUs);
  int (*pcmGetParams)(snd_pcm_t* pcm, snd_pcm_uframes_t* bufferSize, snd_pcm_uframes_t* periodSize);
  snd_pcm_sframes_t (*pcmWritei)(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size);
  int (*pcmPrepare)(snd_pcm_t* pcm);
  int (*pcmDrop)(snd_pcm_t* pcm);
  int (*pcmResume)(snd_pcm_t* pcm);
  int (*pcmStart)(snd_pcm_t* pcm);
  snd_pcm_state_t (*pcmState)(snd_pcm_t* pcm);
  int (*pcmDelay)(snd_pcm_t* pcm, snd_pcm_sframes_t* delay);
  int (*nameHint)(int card, const char* iface, void*** hints);
  // The string it returns is the caller's, released with free().
  char* (*nameGetHint)(const void* hint, const char* id);
  int (*nameFreeHint)(void** hints);
};

// The table of the real library.
const AlsaApi& RealAlsaApi();

// Sends alsa-lib's own error lines ("Unknown PCM default", ...) to
// platform::Log instead of the terminal. Process-wide; calling it again is
// harmless.
void RouteAlsaErrorsToLog();

}  // namespace platform
