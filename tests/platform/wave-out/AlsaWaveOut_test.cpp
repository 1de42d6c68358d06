// The ALSA wave output backend: headers played in place, looped and in
// order, handed back done, reset and closed, and every refusal's code.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "AlsaWaveOut.h"
#include "Log.h"

namespace platform {
namespace {

// The PCMs named here are this program's own (ALSA_TEST_HOME/.asoundrc), and
// no sound server takes "default": set before main(), so before anything asks
// ALSA, and whoever runs the program.
const bool kOwnAlsaConfiguration = [] {
  // The last argument makes setenv replace a HOME that is already set; with 0 the caller's own
  // ALSA configuration would stay in force.
  setenv("HOME", ALSA_TEST_HOME, 1);
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("PULSE_SERVER");
  return true;
}();

// The fields have to agree: 1 channel of 16 bits makes 2 bytes a frame, and 44100 frames of 2
// bytes make 88200 bytes a second. With one channel, a count of samples is also a count of frames.
constexpr WAVEFORMATEX kMono16 = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};

// What the device told its callback, in order.
struct Messages {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<UINT, DWORD_PTR>> got;
  // Filled under the same lock as got, so threads[i] is the thread that delivered got[i].
  std::vector<std::thread::id> threads;

  // Static, so that its address can be given to Open as a plain function; the object comes back
  // through the instance value.
  static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* self = reinterpret_cast<Messages*>(instance);
    std::lock_guard<std::mutex> hold(self->lock);
    self->got.emplace_back(message, param1);
    self->threads.push_back(std::this_thread::get_id());
    self->changed.notify_all();
  }
  // Counts every message since the device was opened, not just new ones, and WOM_OPEN is the
  // first: 2 means the open and one finished header. Messages that came before the call count too.
  // False after 20 s.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(20), [&] { return got.size() >= count; });
  }
};

// 7919 is odd, so no value repeats within 65536 frames, and a dropped, doubled or shifted sample
// shows up in a comparison. With seed 1, frame 0 is 131, frame 1 is 8050, and frame 5 is 39726,
// which the cast turns into -25810.
std::vector<int16_t> Pattern(size_t frames, int seed) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>((i * 7919 + seed * 131) % 65536);
  return samples;
}

std::vector<int16_t> ReadRaw(const std::string& name) {
  std::ifstream in(std::string(ALSA_TEST_HOME) + "/" + name, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The header points into the vector's own storage, so the vector must be neither resized nor
// destroyed until the device has handed the header back. The length is in bytes: 1000 samples give
// 2000.
WAVEHDR HeaderOf(std::vector<int16_t>& samples, DWORD flags = 0, DWORD loops = 0) {
  WAVEHDR header{};
  header.lpData = reinterpret_cast<char*>(samples.data());
  header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
  header.dwFlags = flags;
  header.dwLoops = loops;
  return header;
}

class AlsaWaveOutTest : public ::testing::Test {
 protected:
  // Checks with EXPECT because ASSERT cannot be used in a function that returns a value; after a
  // failed open the test goes on with whatever handle holds.
  HWAVEOUT Open(const char* pcm) {
    device = MakeAlsaWaveOut(pcm);
    HWAVEOUT handle = nullptr;
    EXPECT_EQ(device->Open(&handle, 0, &kMono16, reinterpret_cast<DWORD_PTR>(&Messages::Callback),
                           reinterpret_cast<DWORD_PTR>(&messages), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return handle;
  }
  std::unique_ptr<WaveOutDevice> device;
  Messages messages;
};

TEST_F(AlsaWaveOutTest, LoopedHeaderPlaysItsLoopsExactlyAndComesBackDone) {
  HWAVEOUT handle = Open("wave_out_file_loop");
  auto samples = Pattern(1000, 1);
  // The loop count is the total number of passes, not of extra ones: 3 gives 3000 samples in the
  // file.
  WAVEHDR header = HeaderOf(samples, WHDR_BEGINLOOP | WHDR_ENDLOOP, 3);
  ASSERT_EQ(device->PrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(device->Write(handle, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_TRUE(messages.WaitFor(2));
  // Read only once WOM_DONE has come, since the device changes these flags while it holds the
  // header.
  EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(device->UnprepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(header.dwFlags & WHDR_PREPARED, 0u);
  ASSERT_EQ(device->Close(handle), MMSYSERR_NOERROR);
  ASSERT_TRUE(messages.WaitFor(3));
  // Comparing the whole list also shows that three passes bring a single WOM_DONE, not one for
  // each.
  EXPECT_EQ(messages.got, (std::vector<std::pair<UINT, DWORD_PTR>>{
                              {WOM_OPEN, 0}, {WOM_DONE, reinterpret_cast<DWORD_PTR>(&header)}, {WOM_CLOSE, 0}}));
  EXPECT_NE(messages.threads[1], std::this_thread::get_id());

  std::vector<int16_t> expected;
  for (int pass = 0; pass < 3; ++pass) expected.insert(expected.end(), samples.begin(), samples.end());
  EXPECT_EQ(ReadRaw("loop.raw"), expected);
}

TEST_F(AlsaWaveOutTest, PlainHeadersPlayOnceEachInOrder) {
  HWAVEOUT handle = Open("wave_out_file_queue");
  auto first = Pattern(700, 2);
  auto second = Pattern(333, 3);
  WAVEHDR a = HeaderOf(first, WHDR_BEGINLOOP, 9);  // not both loop flags: once
  WAVEHDR b = HeaderOf(second);
  // The second header is written without waiting for the first to finish, so the device has to
  // keep their order itself. The file should hold 700 + 333 = 1033 samples.
  for (WAVEHDR* h : {&a, &b}) {
    ASSERT_EQ(device->PrepareHeader(handle, h, sizeof *h), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Write(handle, h, sizeof *h), MMSYSERR_NOERROR);
  }
  ASSERT_TRUE(messages.WaitFor(3));
  ASSERT_EQ(device->Close(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(messages.got[1].second, reinterpret_cast<DWORD_PTR>(&a));
  EXPECT_EQ(messages.got[2].second, reinterpret_cast<DWORD_PTR>(&b));
  std::vector<int16_t> expected(first);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadRaw("queue.raw"), expected);
}

TEST_F(AlsaWaveOutTest, ResetHandsTheHeaderBackAndStopsReadingIt) {
  HWAVEOUT handle = Open("wave_out_null");
  // On the heap, so that the samples can be freed while the device is still open.
  auto* samples = new std::vector<int16_t>(Pattern(1000, 4));
  // At 44100 frames a second a pass takes about 23 ms, so this many would last years: the WOM_DONE
  // below can come only from Reset.
  WAVEHDR header = HeaderOf(*samples, WHDR_BEGINLOOP | WHDR_ENDLOOP, 0xFFFFFFFF);
  ASSERT_EQ(device->PrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(device->Write(handle, &header, sizeof header), MMSYSERR_NOERROR);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A refused Close leaves the handle valid; the calls below go on using it.
  EXPECT_EQ(device->Close(handle), WAVERR_STILLPLAYING);
  EXPECT_EQ(device->UnprepareHeader(handle, &header, sizeof header), WAVERR_STILLPLAYING);
  EXPECT_EQ(device->Write(handle, &header, sizeof header), WAVERR_STILLPLAYING);
  ASSERT_EQ(device->Reset(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  {
    // There is no WaitFor here: WOM_DONE must have been delivered by the time Reset returns. The
    // block gives up the lock before the Close below, whose WOM_CLOSE callback takes it again.
    std::lock_guard<std::mutex> hold(messages.lock);
    ASSERT_EQ(messages.got.size(), 2u);
    EXPECT_EQ(messages.got[1].first, static_cast<UINT>(WOM_DONE));
  }
  // Freed at once: the sanitizers catch any later read.
  delete samples;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(device->UnprepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(device->Close(handle), MMSYSERR_NOERROR);
}

TEST_F(AlsaWaveOutTest, Refusals) {
  HWAVEOUT handle = Open("wave_out_null");
  auto samples = Pattern(10, 5);
  WAVEHDR header = HeaderOf(samples);
  EXPECT_EQ(device->Write(handle, &header, sizeof header), WAVERR_UNPREPARED);
  EXPECT_EQ(device->PrepareHeader(handle, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(device->PrepareHeader(handle, nullptr, sizeof header), MMSYSERR_INVALPARAM);
  // Not null, but not a handle that Open gave out either, so a mere null check would not refuse
  // it.
  EXPECT_EQ(device->PrepareHeader(reinterpret_cast<HWAVEOUT>(&header), &header, sizeof header),
            MMSYSERR_INVALHANDLE);
  EXPECT_EQ(device->Reset(nullptr), MMSYSERR_INVALHANDLE);

  HWAVEOUT other = nullptr;
  WAVEFORMATEX format = kMono16;
  format.wBitsPerSample = 24;
  EXPECT_EQ(device->Open(&other, 0, &format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  format = kMono16;
  // Only this field is wrong: 44100 frames of 2 bytes need 88200.
  format.nAvgBytesPerSec = 44100;
  EXPECT_EQ(device->Open(&other, 0, &format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(device->Open(&other, 1, &kMono16, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  // Asks for a callback function but passes none.
  EXPECT_EQ(device->Open(&other, 0, &kMono16, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALFLAG);
  EXPECT_EQ(device->Open(&other, 0, &kMono16, 0, 0, 0x00050000), MMSYSERR_INVALFLAG);
  EXPECT_EQ(device->Open(nullptr, 0, &kMono16, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
  EXPECT_EQ(device->Close(handle), MMSYSERR_NOERROR);
  // A handle is no longer known once it has been closed.
  EXPECT_EQ(device->Close(handle), MMSYSERR_INVALHANDLE);
}

TEST(AlsaWaveOutDevicesTest, CountAndNameOfTheConfiguredDevice) {
  auto device = MakeAlsaWaveOut("wave_out_null");
  EXPECT_EQ(device->GetNumDevs(), 1u);
  WAVEOUTCAPSA caps{};
  ASSERT_EQ(device->GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "wave_out_null");
  EXPECT_EQ(device->GetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(device->GetDevCaps(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);

  auto longName = MakeAlsaWaveOut("wave_out_null_with_a_name_longer_than_thirty_one");
  ASSERT_EQ(longName->GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  // The name field holds 32 characters with its closing NUL, so 31 of the name remain.
  EXPECT_STREQ(caps.szPname, "wave_out_null_with_a_name_longe");
}

TEST(AlsaWaveOutDevicesTest, MissingDeviceCountsNoneAndLogsAlsasReason) {
  std::vector<std::string> lines;
  SetLogSink([&](const std::string& line) { lines.push_back(line); });
  auto device = MakeAlsaWaveOut("wave_out_not_configured");
  EXPECT_EQ(device->GetNumDevs(), 0u);
  WAVEOUTCAPSA caps{};
  // A marker that shows whether the refused call writes to the structure.
  std::strcpy(caps.szPname, "untouched");
  EXPECT_EQ(device->GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NODRIVER);
  EXPECT_STREQ(caps.szPname, "untouched");
  HWAVEOUT handle = nullptr;
  EXPECT_EQ(device->Open(&handle, 0, &kMono16, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
  // The sink refers to the local lines, so it is removed before the ASSERT below can leave the
  // test.
  SetLogSink(nullptr);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Unknown PCM wave_out_not_configured"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace platform
