// The ALSA calls the sound backends make, gathered in one table so that a
// test can put faults in their place: an underrun, a suspend, a device that
// vanishes, an open that fails, a server that stops answering.
#pragma once
#include <alsa/asoundlib.h>
#include <poll.h>

namespace platform {

struct AlsaApi {
  // The real one reads ALSA's configuration afresh for every open, so that a
  // sound server that came up after the program (whose configuration hook
  // sends "default" to it) is found by the next open.
  int (*pcmOpen)(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode);
  int (*pcmClose)(snd_pcm_t* pcm);
  int (*pcmSetParams)(snd_pcm_t* pcm, snd_pcm_format_t format, snd_pcm_access_t access,
                      unsigned int channels, unsigned int rate, int softResample,
                      unsigned int latencyUs);
  int (*pcmGetParams)(snd_pcm_t* pcm, snd_pcm_uframes_t* bufferSize, snd_pcm_uframes_t* periodSize);
  // The room a wait asks for: the software parameter avail_min.
  int (*pcmSetAvailMin)(snd_pcm_t* pcm, snd_pcm_uframes_t frames);
  snd_pcm_type_t (*pcmType)(snd_pcm_t* pcm);
  snd_pcm_sframes_t (*pcmAvailUpdate)(snd_pcm_t* pcm);
  snd_pcm_sframes_t (*pcmWritei)(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size);
  int (*pcmPrepare)(snd_pcm_t* pcm);
  int (*pcmDrop)(snd_pcm_t* pcm);
  int (*pcmResume)(snd_pcm_t* pcm);
  int (*pcmDelay)(snd_pcm_t* pcm, snd_pcm_sframes_t* delay);
  int (*pcmPollDescriptorsCount)(snd_pcm_t* pcm);
  int (*pcmPollDescriptors)(snd_pcm_t* pcm, struct pollfd* fds, unsigned int space);
  int (*nameHint)(int card, const char* iface, void*** hints);
  // The string it returns is the caller's, released with free().
  char* (*nameGetHint)(const void* hint, const char* id);
  int (*nameFreeHint)(void** hints);
};

// The table of the real library.
const AlsaApi& RealAlsaApi();

// Sends alsa-lib's own error lines ("Unknown PCM default", ...) to the log's
// detail level instead of the terminal. Process-wide; calling it again is
// harmless.
void RouteAlsaErrorsToLog();

}  // namespace platform
