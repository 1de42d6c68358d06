// Wave output streaming: a device plays PCM blocks ("headers") that the
// caller queues, in place and paced by the device, each once or looped.
//
// This is the streaming facility of the process, apart from the sound
// player's volume device in SoundSystem.h: it has its own backend (ALSA in
// the programs, a clocked double in tests) and its own capabilities call,
// waveOutGetStreamDevCapsA. Until a backend is installed a null backend
// reports no device.
#pragma once
#include <cstdint>
#include <memory>

#include "MMSystem.h"

using DWORD_PTR = uintptr_t;
using HWAVEOUT = struct WaveOutHandle*;

struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};

struct WAVEHDR {
  char* lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  DWORD_PTR dwUser = 0;
  DWORD dwFlags = 0;
  DWORD dwLoops = 0;
  WAVEHDR* lpNext = nullptr;
  DWORD_PTR reserved = 0;
};

// dwFlags of WAVEHDR.
constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

// Messages to the device callback.
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

// fdwOpen of waveOutOpen.
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;

constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// The callback given to waveOutOpen with CALLBACK_FUNCTION, passed as its
// DWORD_PTR. It runs on the device's own thread and must not call back into
// the device (queue from elsewhere).
using WaveOutCallback = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance,
                                 DWORD_PTR param1, DWORD_PTR param2);

namespace platform {

// Every call returns MMSYSERR_NOERROR (0) on success and a distinct code
// otherwise: MMSYSERR_BADDEVICEID (no such device), MMSYSERR_INVALHANDLE (not
// an open device), MMSYSERR_INVALPARAM (null or short record),
// MMSYSERR_INVALFLAG (unknown callback kind), WAVERR_BADFORMAT (format not
// playable), MMSYSERR_ALLOCATED (device busy), MMSYSERR_NODRIVER (device
// could not be opened), WAVERR_UNPREPARED (header not prepared),
// WAVERR_STILLPLAYING (header or device still busy).
class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;

  // Output devices present; device 0 is the system's default output.
  virtual UINT GetNumDevs() = 0;
  // Fills `caps` (szPname: the device's name, at most 31 characters). On
  // failure `caps` is left as it was.
  virtual MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) = 0;
  // Opens `device` (0, or WAVE_MAPPER for the default) for PCM in `format`.
  // With CALLBACK_FUNCTION, `callback` is a WaveOutCallback that gets
  // WOM_OPEN, WOM_DONE (param1: the header) and WOM_CLOSE.
  virtual MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                        DWORD_PTR callback, DWORD_PTR instance, DWORD flags) = 0;
  virtual MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
  // Refused while the header is queued.
  virtual MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
  // Queues a prepared header; headers play in the order written. The device
  // reads the header's memory in place while it plays, so the caller may
  // rewrite parts that are not being played. A header flagged both
  // WHDR_BEGINLOOP and WHDR_ENDLOOP plays dwLoops times over (once for 0);
  // any other header plays once. When it is done the device sets WHDR_DONE,
  // clears WHDR_INQUEUE and sends WOM_DONE; the header may be written again.
  virtual MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
  // Stops playback and marks every queued header done (WOM_DONE for each).
  // When it returns the device no longer reads any header's memory.
  virtual MMRESULT Reset(HWAVEOUT device) = 0;
  // Refused while headers are queued; sends WOM_CLOSE.
  virtual MMRESULT Close(HWAVEOUT device) = 0;
};

// The backend in use; never null.
WaveOutDevice& WaveOut();
// Installs a backend for the whole process and returns the previous one
// (null for the built-in null backend). Passing null restores the null one.
std::unique_ptr<WaveOutDevice> InstallWaveOut(std::unique_ptr<WaveOutDevice> backend);

}  // namespace platform

// The calls in the shape the streaming code uses them.
UINT waveOutGetNumDevs();
MMRESULT waveOutGetStreamDevCapsA(UINT device, WAVEOUTCAPSA* caps, UINT size);
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutClose(HWAVEOUT device);
