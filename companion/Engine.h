// Tirvel's sound engine: one period of the chosen waveform in a table, and a
// one-second looping output buffer whose idle half a 500 ms timer refills
// from the table, keeping its place in the table from run to run.
//
// Threads: the dialog's thread runs the start, every table build and the
// stop; the timer's thread runs every refill. g_tableLock makes a build and a
// refill's copy run mutually exclusive. Plain C++: knows nothing of the UI
// but the StatusLine it is given.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "MMSystem.h"
#include "MMTimer.h"
#include "WaveOut.h"

namespace tirvel {

constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kTableLength = 44100;    // the longest period: one second
constexpr uint32_t kBufferSamples = 44100;  // one second of sound
constexpr uint32_t kHalfSamples = kBufferSamples / 2;
constexpr DWORD kLoops = 100000;

// How the stream start ended.
enum class StreamResult { Ok, NoDevice, Open, NoMemory, Prepare, Timer, Write };

// Where the device's name goes at the 70th refill: the dialog's status line.
// SetText is called on the timer's thread and must not wait for the UI.
class StatusLine {
 public:
  virtual ~StatusLine() = default;
  virtual void SetText(const char* text) = 0;
};

extern const WAVEFORMATEX g_waveFormat;
// 0 sine, 1 square, 2 ramp; dialog thread only.
extern int32_t g_waveform;
// Guarded by g_tableLock: the table, its period, both positions, the buffer's
// contents and the stopped mark.
extern std::mutex g_tableLock;
extern std::array<int16_t, kTableLength> g_waveTable;
extern uint32_t g_period;
extern uint32_t g_tableIndex;
extern uint32_t g_writePos;
extern bool g_streamStopped;
extern int16_t* g_sampleBuffer;
extern WAVEHDR g_waveHeader;
extern HWAVEOUT g_waveOut;
extern std::atomic<UINT> g_timerId;
extern WAVEOUTCAPSA g_deviceCaps;
extern int16_t g_ticksUntilDeviceName;  // timer thread only, once streaming
extern std::atomic<StatusLine*> g_statusLine;
// Set when the device hands the looped header back; the refill queues it again.
extern std::atomic<bool> g_headerDone;

// Frequency 1 to 22050 Hz, amplitude 0 to 100 %; callers keep to these.
void BuildWaveTable(int32_t frequency, int32_t amplitude);
StreamResult StartToneStream();
void StopToneStream();
void RefillTimerProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
void WaveOutProc(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                 DWORD_PTR param2);
// Copies table entries into the buffer from g_writePos to the end of that
// half. The caller holds g_tableLock (or no timer runs yet).
void CopyRun();

}  // namespace tirvel
