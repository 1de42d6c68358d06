// Test double of the sound player and the device volume: records every call
// with its arguments and lets a test set what the device supports and reports.
#pragma once
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "SoundSystem.h"
#include "WaveImage.h"

namespace platform::testing {

class RecordingSound final : public SoundSystem {
 public:
  enum class Kind { Play, GetDevCaps, GetVolume, SetVolume };
  struct Call {
    Kind kind;
    const void* sound = nullptr;  // Play
    DWORD flags = 0;              // Play
    UINT device = 0;
    DWORD volume = 0;  // SetVolume: the word written; GetVolume: the word reported
    // Play of a non-null image: the image's bytes at the moment of the call
    // (RIFF extent, plus the tail up to `imageCopyExtra` bytes when set).
    std::vector<uint8_t> image;
  };

  // What the device reports.
  bool capsFail = false;
  bool volumeReadFails = false;
  DWORD support = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  DWORD deviceVolume = 0xFFFFFFFF;
  std::string deviceName = "Test device";
  bool copyImages = true;
  size_t imageCopyExtra = 0;

  bool PlaySound(const void* sound, const void* module, DWORD flags) override {
    std::lock_guard<std::mutex> lock(mutex);
    Call c{Kind::Play};
    c.sound = sound;
    c.flags = flags;
    (void)module;
    if (sound && copyImages) {
      size_t extent = WaveImageExtent(sound);
      if (extent) {
        extent += imageCopyExtra;
        const auto* p = static_cast<const uint8_t*>(sound);
        c.image.assign(p, p + extent);
      }
    }
    calls.push_back(std::move(c));
    playing = sound != nullptr && (flags & (SND_ASYNC | SND_LOOP)) != 0;
    playingSound = playing ? sound : nullptr;
    return true;
  }
  MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) override {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(Call{Kind::GetDevCaps, nullptr, 0, device});
    if (capsFail || device != 0) return MMSYSERR_BADDEVICEID;
    if (!caps || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
    *caps = WAVEOUTCAPSA{};
    std::strncpy(caps->szPname, deviceName.c_str(), MAXPNAMELEN - 1);
    caps->wChannels = 2;
    caps->dwSupport = support;
    return MMSYSERR_NOERROR;
  }
  MMRESULT GetVolume(UINT device, DWORD* volume) override {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(Call{Kind::GetVolume, nullptr, 0, device, deviceVolume});
    if (volumeReadFails || device != 0) return MMSYSERR_NOTSUPPORTED;
    *volume = deviceVolume;
    return MMSYSERR_NOERROR;
  }
  MMRESULT SetVolume(UINT device, DWORD volume) override {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(Call{Kind::SetVolume, nullptr, 0, device, volume});
    if (device != 0) return MMSYSERR_BADDEVICEID;
    deviceVolume = volume;
    return MMSYSERR_NOERROR;
  }

  // Convenience views of the record.
  std::vector<Call> Calls(Kind kind) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  std::vector<DWORD> VolumeWrites() const {
    std::vector<DWORD> out;
    for (const Call& c : Calls(Kind::SetVolume)) out.push_back(c.volume);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
  }

  std::vector<Call> calls;
  bool playing = false;
  const void* playingSound = nullptr;
  mutable std::mutex mutex;
};

// Installs a RecordingSound for the lifetime of the object and restores the
// null backend afterwards.
class ScopedRecordingSound {
 public:
  ScopedRecordingSound() {
    auto owned = std::make_unique<RecordingSound>();
    sound_ = owned.get();
    InstallSound(std::move(owned));
  }
  ~ScopedRecordingSound() { InstallSound(nullptr); }
  RecordingSound* operator->() const { return sound_; }
  RecordingSound& operator*() const { return *sound_; }
  RecordingSound* get() const { return sound_; }

 private:
  RecordingSound* sound_;
};

}  // namespace platform::testing
