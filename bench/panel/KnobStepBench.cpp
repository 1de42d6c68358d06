// One step of the frequency knob while an endless tone sounds (the key event
// to the knob, its handler, the rebuild of the 1000 ms tone and the restart),
// against one tick of the running bar and against the tick's 10 ms interval.
//
// Sound (the argument "sound"): 0 is the recording double (images not
// copied); 1 the real ALSA backend on ALSA's "null" device, whose worker
// thread then really stops and restarts each time; 2 the real backend on
// "default", the desktop's sound server (run under tests/support/with-pulse.sh
// for a PulseAudio null sink; skipped where no device opens).
//
// Counters: ratio_to_10ms = the step's time over the 10 ms interval of the
// running bar (target below 0.1); allocs = heap allocations per step on the
// user-interface thread, the image included; images = wave images allocated
// per step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "AlsaSound.h"
#include "Forms.h"
#include "Pelorin2.h"
#include "RecordingSound.h"
#include "SoundSystem.h"
#include "ToneGen.h"
#include "Unit1.h"

// Every heap allocation of the user-interface thread passes malloc, Qt's
// containers included, so counting there counts them all.
__attribute__((tls_model("initial-exec"))) thread_local bool tCounting = false;
__attribute__((tls_model("initial-exec"))) thread_local long tAllocations = 0;

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) {
  if (tCounting) ++tAllocations;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  if (tCounting) ++tAllocations;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  if (tCounting) ++tAllocations;
  return __libc_realloc(block, size);
}
}

namespace {

long gImages = 0;

void* CountedImage(size_t Size) {
  ++gImages;
  return std::malloc(Size);
}

}  // namespace

namespace {

enum Backend { kDouble, kAlsaNull, kAlsaDefault };

// Made in main() before any other thread, as the program makes its backend;
// each run installs a stand-in that forwards to one of them.
std::unique_ptr<platform::AlsaSound> gAlsaNull;
std::unique_ptr<platform::AlsaSound> gAlsaDefault;
platform::AlsaSound* Alsa(Backend backend) { return backend == kAlsaNull ? gAlsaNull.get() : gAlsaDefault.get(); }

class Forwarding final : public platform::SoundSystem {
 public:
  explicit Forwarding(platform::SoundSystem& to) : to_(to) {}
  bool PlaySound(const void* sound, const void* module, DWORD flags) override {
    return to_.PlaySound(sound, module, flags);
  }
  MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) override {
    return to_.GetDevCaps(device, caps, size);
  }
  MMRESULT GetVolume(UINT device, DWORD* volume) override { return to_.GetVolume(device, volume); }
  MMRESULT SetVolume(UINT device, DWORD volume) override { return to_.SetVolume(device, volume); }

 private:
  platform::SoundSystem& to_;
};

platform::testing::RecordingSound* InstallBackend(Backend backend) {
  if (backend != kDouble) {
    platform::InstallSound(std::make_unique<Forwarding>(*Alsa(backend)));
    return nullptr;
  }
  auto owned = std::make_unique<platform::testing::RecordingSound>();
  owned->copyImages = false;
  auto* recording = owned.get();
  platform::InstallSound(std::move(owned));
  return recording;
}

// The main window in the endless state, with the frequency knob at 1000 Hz.
struct EndlessPanel {
  explicit EndlessPanel(Backend backend) : recording(InstallBackend(backend)) {
    Form1 = new TForm1();
    Form1->iKnob1->SetPosition(1000);
    Form1->LbButton1Click();
  }
  ~EndlessPanel() {
    delete Form1;
    Form1 = nullptr;
    platform::InstallSound(nullptr);
  }
  platform::testing::RecordingSound* recording;
};

void FrequencyKnobStep(benchmark::State& state) {
  const auto backend = static_cast<Backend>(state.range(0));
  EndlessPanel panel(backend);
  const TImageMemory previous = SetImageMemory({CountedImage, std::free});
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  bool upwards = true;
  double seconds = 0;
  gImages = 0;
  tAllocations = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    tCounting = true;
    QCoreApplication::sendEvent(Form1->iKnob1, upwards ? &up : &down);
    tCounting = false;
    const auto end = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(end - begin).count();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    upwards = !upwards;
    if (panel.recording) panel.recording->Clear();
  }
  SetImageMemory(previous);
  const double n = double(state.iterations());
  state.counters["ratio_to_10ms"] = seconds / n / 0.010;
  state.counters["allocs"] = double(tAllocations) / n;
  state.counters["images"] = double(gImages) / n;
  if (Form1->ToneGen1->Frequency() < 980) state.SkipWithError("the knob did not move the tone");
  if (!panel.recording) {
    // The worker opens the device after the first step has returned.
    platform::AlsaSoundStatus status = Alsa(backend)->Status();
    for (int i = 0; i < 200 && status.rate == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      status = Alsa(backend)->Status();
    }
    if (status.rate != 96000 || status.deviceLosses != 0)
      state.SkipWithError(("the device did not play (rate " + std::to_string(status.rate) + ", opens " +
                           std::to_string(status.openAttempts) + ", losses " +
                           std::to_string(status.deviceLosses) + ")")
                              .c_str());
  }
}

void RunningBarTick(benchmark::State& state) {
  EndlessPanel panel(kDouble);
  Form1->Timer1->SetEnabled(false);  // ticks given here, one by one
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    emit Form1->Timer1->Timer();
    const auto end = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(end - begin).count();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
  state.counters["ratio_to_10ms"] = seconds / double(state.iterations()) / 0.010;
}

}  // namespace

BENCHMARK(FrequencyKnobStep)
    ->ArgName("sound")
    ->Arg(kDouble)
    ->Arg(kAlsaNull)
    ->Arg(kAlsaDefault)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RunningBarTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::AlsaSoundOptions options;
  options.device = "null";
  gAlsaNull = std::make_unique<platform::AlsaSound>(platform::RealAlsaApi(), options);
  gAlsaDefault = std::make_unique<platform::AlsaSound>();
  QApplication app(argc, argv);
  InitializeControls();
  InitPelorin2Pictures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gAlsaNull.reset();
  gAlsaDefault.reset();
  return 0;
}
