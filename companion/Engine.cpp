#include "Engine.h"

#include <cmath>
#include <new>

namespace tirvel {

const WAVEFORMATEX g_waveFormat = {
    WAVE_FORMAT_PCM, 1, kSampleRate, kSampleRate * 2, 2, 16, 0,
};
int32_t g_waveform = 0;
std::mutex g_tableLock;
std::array<int16_t, kTableLength> g_waveTable{};
uint32_t g_period = 0;
uint32_t g_tableIndex = 0;
uint32_t g_writePos = 0;
bool g_streamStopped = false;
int16_t* g_sampleBuffer = nullptr;
WAVEHDR g_waveHeader{};
HWAVEOUT g_waveOut = nullptr;
std::atomic<UINT> g_timerId{0};
WAVEOUTCAPSA g_deviceCaps{};
int16_t g_ticksUntilDeviceName = 70;
std::atomic<StatusLine*> g_statusLine{nullptr};
std::atomic<bool> g_headerDone{false};

namespace {

constexpr DWORD kBufferBytes = kBufferSamples * sizeof(int16_t);
// Playback starts this many bytes' playing time after the timer, so that each
// tick comes 300 ms into one half and its copy has 200 ms before the other.
constexpr DWORD kLeadBytes = 17640;

DWORD PlayingTime(DWORD bytes) { return 1000 * bytes / g_waveFormat.nAvgBytesPerSec; }

// The device played the looped header out (after 100,000 passes) and nothing
// plays. Queue it again as the start does, once this tick has filled the first
// half and after the same lead, so the refills keep writing the idle half.
void RequeueLoopedHeader() {
  Sleep(PlayingTime(kLeadBytes));
  std::lock_guard<std::mutex> hold(g_tableLock);
  if (g_streamStopped) return;
  if (waveOutWrite(g_waveOut, &g_waveHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
    g_headerDone = false;
}

}  // namespace

void BuildWaveTable(int32_t frequency, int32_t amplitude) {
  std::lock_guard<std::mutex> hold(g_tableLock);
  const double f = frequency;
  const uint32_t period = static_cast<uint32_t>((1.0 / f) * 44100.0);
  g_period = period;
  for (uint32_t i = 0; i < period; ++i) {
    double value;
    switch (g_waveform) {
      case 0:
        value = std::sin((i * 6.2831851906) / period) * amplitude * 163.84;
        break;
      case 1:
        value = 2 * i <= period ? amplitude * -163.84 : amplitude * 163.84;
        break;
      case 2:
        value = ((static_cast<int32_t>(i) - static_cast<int32_t>(period)) * amplitude * 163.84) /
                period;
        break;
      default:
        return;
    }
    g_waveTable[i] = static_cast<int16_t>(static_cast<int32_t>(value));
  }
}

void CopyRun() {
  uint32_t w = g_writePos;
  uint32_t t = g_tableIndex;
  for (;;) {
    g_sampleBuffer[w] = g_waveTable[t];
    ++w;
    if (++t >= g_period) t = 0;
    if (w >= kBufferSamples) {
      w = 0;
      break;
    }
    if (w == kHalfSamples) break;
  }
  g_writePos = w;
  g_tableIndex = t;
}

StreamResult StartToneStream() {
  if (waveOutGetNumDevs() < 1) return StreamResult::NoDevice;
  waveOutGetStreamDevCapsA(0, &g_deviceCaps, sizeof(WAVEOUTCAPSA));
  if (waveOutOpen(&g_waveOut, 0, &g_waveFormat, reinterpret_cast<DWORD_PTR>(&WaveOutProc), 0,
                  CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
    return StreamResult::Open;
  g_sampleBuffer = new (std::nothrow) int16_t[kBufferSamples]();
  if (!g_sampleBuffer) return StreamResult::NoMemory;
  g_waveHeader = WAVEHDR{};
  g_waveHeader.lpData = reinterpret_cast<char*>(g_sampleBuffer);
  g_waveHeader.dwBufferLength = kBufferBytes;
  g_waveHeader.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  g_waveHeader.dwLoops = kLoops;
  if (waveOutPrepareHeader(g_waveOut, &g_waveHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
    return StreamResult::Prepare;
  BuildWaveTable(1000, 50);
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    g_writePos = 0;
    CopyRun();
  }
  g_timerId = timeSetEvent(PlayingTime(kBufferBytes / 2), 30, &RefillTimerProc, 0, TIME_PERIODIC);
  if (g_timerId == 0) return StreamResult::Timer;
  Sleep(PlayingTime(kLeadBytes));
  if (waveOutWrite(g_waveOut, &g_waveHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(g_waveOut, &g_waveHeader, sizeof(WAVEHDR));
    return StreamResult::Write;
  }
  return StreamResult::Ok;
}

void RefillTimerProc(UINT timerId, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (timerId != g_timerId) return;
  bool requeue;
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    if (g_streamStopped) return;
    CopyRun();
    requeue = g_headerDone && g_writePos == kHalfSamples;
  }
  // After the lock: the status line belongs to the dialog's thread, which may
  // be waiting for the lock in a build.
  g_ticksUntilDeviceName = static_cast<int16_t>(g_ticksUntilDeviceName - 1);
  if (g_ticksUntilDeviceName == 0)
    if (StatusLine* line = g_statusLine) line->SetText(g_deviceCaps.szPname);
  if (requeue) RequeueLoopedHeader();
}

void WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  // Queuing again from here could deadlock the device; the refill does it.
  if (message == WOM_DONE) g_headerDone = true;
}

void StopToneStream() {
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    g_streamStopped = true;
  }
  timeKillEvent(g_timerId);
  waveOutReset(g_waveOut);
  waveOutUnprepareHeader(g_waveOut, &g_waveHeader, sizeof(WAVEHDR));
  waveOutClose(g_waveOut);
  delete[] g_sampleBuffer;
  g_sampleBuffer = nullptr;
}

}  // namespace tirvel
