/*
 * Keeps the settings of a tone, registers them as stored properties and plays the finished image.
 * Setters that alter the sound raise a tone or an envelope flag; Play and PlayADSR consult these
 * flags, call Generate when the image is out of date and pass it to PlaySoundA. The volume belongs
 * to the output device and not to the image, so the instances share it: the constructor saves it
 * when no other instance exists, and the destructor of the last one writes it back.
 */
#include "ToneGen.h"

#include <string>
#include <utility>
#include <vector>

#include "ClassRegistry.h"
#include "MessageBox.h"
#include "SoundSystem.h"

namespace {

// Shared by every instance; touched only by construction and destruction.
int32_t ToneGenCount = 0;
uint32_t SavedWaveOutVolume = 0;

// The published properties in declaration order, with the defaults that
// decide what a stored form holds. Registered here, beside the constructor,
// so that every program holding a TToneGen can store and read one.
[[maybe_unused]] const TClassInfo& ToneGenClass = []() -> const TClassInfo& {
  using T = TToneGen;
  const std::vector<std::string> waves{"tgSine", "tgSquare", "tgTriangle", "tgSawtooth", "tgNoise"};
  // AMLevel stands before the other AM properties because their setters write into the voice it
  // selects.
  return RegisterClass<T>(
      "TToneGen",
      {
          Property("Frequency", &T::Frequency, &T::SetFrequency, 440),
          Property("Duration", &T::Duration, &T::SetDuration, 100),
          EnumProperty("Waveform", &T::Waveform, &T::SetWaveform, waves, tgSine),
          Property("Attack", &T::Attack, &T::SetAttack, 10),
          Property("Hold", &T::Hold, &T::SetHold, 5),
          Property("Decay", &T::Decay, &T::SetDecay, 20),
          Property("Sustain", &T::Sustain, &T::SetSustain, 50),
          Property("Release", &T::Release, &T::SetRelease, 30),
          Property("Async", &T::Async, &T::SetAsync, true),
          Property("Loop", &T::Loop, &T::SetLoop, false),
          EnumProperty("Resolution", &T::Resolution, &T::SetResolution, {"tg16Bit", "tg8Bit"}, tg16Bit),
          EnumProperty("Quality", &T::Quality, &T::SetQuality, {"tgHiQ", "tgLoQ"}, tgHiQ),
          Property("LeftVolume", &T::LeftVolume, &T::SetLeftVolume, 100),
          Property("RightVolume", &T::RightVolume, &T::SetRightVolume, 100),
          Property("Stereo", &T::Stereo, &T::SetStereo, false),
          EnumProperty("AMLevel", &T::AMLevel, &T::SetAMLevel,
                       {"tgAMLevel1", "tgAMLevel2", "tgAMLevel3", "tgAMLevel4", "tgAMLevel5", "tgAMLevel6",
                        "tgAMLevel7", "tgAMLevel8"},
                       tgAMLevel1),
          Property("AMAmplitude", &T::AMAmplitude, &T::SetAMAmplitude),
          EnumProperty("AMWaveform", &T::AMWaveform, &T::SetAMWaveform, waves),
          Property("AMFrequency", &T::AMFrequency, &T::SetAMFrequency),
          Property("AMUseMultiplier", &T::AMUseMultiplier, &T::SetAMUseMultiplier, true),
      });
}();

}  // namespace

TToneGen::TToneGen(TComponent* AOwner) : TComponent(AOwner) {
  ResetAM();
  // These three mirror the selected voice, so ResetAM has to fill the arrays first.
  FAMFrequency = FAMFrequencies[0];
  FAMWaveform = FAMWaveforms[0];
  FAMAmplitude = FAMAmplitudes[0];
  FAMOctaves.fill(FOctave);
  // The count is tested before it is raised, and the old volume is read before ApplyVolume
  // overwrites it. At design time the device is left alone.
  if (GetInstanceCount() == 0 && !Designing()) {
    SavedWaveOutVolume = GetDeviceVolume();
    ApplyVolume();
  }
  ++ToneGenCount;
}

TToneGen::~TToneGen() {
  // An asynchronous sound still reads the image, so it must end before the memory is released.
  Stop();
  ReleaseImage();
  --ToneGenCount;
  if (ToneGenCount == 0 && !Designing()) waveOutSetVolume(FDeviceID, GetSavedVolume());
}

int32_t TToneGen::GetInstanceCount() { return ToneGenCount; }

uint32_t TToneGen::GetSavedVolume() { return SavedWaveOutVolume; }

void TToneGen::ShowRangeMessage(int32_t Min, int32_t Max) {
  MessageBoxA(nullptr, "Value must be between " + std::to_string(Min) + " and " + std::to_string(Max), "Error",
              MB_ICONERROR | MB_OK);
}

// Returns the value forced into Min..Max and shows the message at design time alone. A duration of
// 3 becomes 10.
int16_t TToneGen::CheckRange(int16_t Min, int16_t Max, int16_t Value) {
  if (Min <= Value && Value <= Max) return Value;
  if (Designing()) ShowRangeMessage(Min, Max);
  return Value > Max ? Max : Min;
}

void TToneGen::SetFrequency(int16_t Value) {
  // Raised even if the value turns out the same, so the next Play rebuilds.
  FToneDirty = true;
  FFrequency = CheckRange(20, 20000, Value);
}

void TToneGen::SetDuration(int16_t Value) {
  FToneDirty = true;
  // 32767 is the largest int16_t, so in practice just the lower limit can take effect.
  FDuration = CheckRange(10, 32767, Value);
}

void TToneGen::SetWaveform(TTGWave Value) {
  FToneDirty = true;
  FWaveform = Value;
}

void TToneGen::SetAttack(int16_t Value) {
  // Marks the envelope alone: Play can go on using a plain image, while PlayADSR rebuilds the tone
  // as well, because ApplyEnvelope overwrites its samples.
  FEnvelopeDirty = true;
  FAttack = CheckPercent(Value);
}

void TToneGen::SetHold(int16_t Value) {
  FEnvelopeDirty = true;
  FHold = CheckPercent(Value);
}

void TToneGen::SetDecay(int16_t Value) {
  FEnvelopeDirty = true;
  FDecay = CheckPercent(Value);
}

void TToneGen::SetSustain(int16_t Value) {
  FEnvelopeDirty = true;
  FSustain = CheckPercent(Value);
}

void TToneGen::SetRelease(int16_t Value) {
  FEnvelopeDirty = true;
  FRelease = CheckPercent(Value);
}

void TToneGen::SetResolution(TTGResolution Value) {
  FToneDirty = true;
  FResolution = Value;
}

void TToneGen::SetQuality(TTGQuality Value) {
  FToneDirty = true;
  FQuality = Value;
}

void TToneGen::SetLeftVolume(int16_t Value) {
  FLeftVolume = CheckPercent(Value);
  // FIdle is false after an asynchronous or looping start. The new volume then waits for a later
  // ApplyVolume, such as the one in StartPlayback.
  if ((ComponentState() & csLoading) || FIdle) ApplyVolume();
}

void TToneGen::SetRightVolume(int16_t Value) {
  FRightVolume = CheckPercent(Value);
  if ((ComponentState() & csLoading) || FIdle) ApplyVolume();
}

void TToneGen::SetStereo(bool Value) {
  FToneDirty = true;
  FStereo = Value;
}

// Brings the chosen voice into the AM fields by way of their setters, which write the same values
// back into that voice. An amplitude stored out of range is thereby clamped on selection. A level
// without a voice leaves the three fields unchanged.
void TToneGen::SetAMLevel(TTGAMLevel Value) {
  FAMLevel = Value;
  const int v = SelectedVoice();
  if (v < 0) {
    FToneDirty = true;
    return;
  }
  SetAMAmplitude(FAMAmplitudes[v]);
  SetAMWaveform(FAMWaveforms[v]);
  SetAMFrequency(FAMFrequencies[v]);
}

void TToneGen::SetAMAmplitude(int16_t Value) {
  FAMAmplitude = CheckPercent(Value);
  // With no voice selected the value stays in the field and no partial changes.
  if (const int v = SelectedVoice(); v >= 0) FAMAmplitudes[v] = FAMAmplitude;
  FToneDirty = true;
}

void TToneGen::SetAMWaveform(TTGWave Value) {
  FAMWaveform = Value;
  if (const int v = SelectedVoice(); v >= 0) FAMWaveforms[v] = Value;
  FToneDirty = true;
}

void TToneGen::SetAMFrequency(float Value) {
  FAMFrequency = Value;
  if (const int v = SelectedVoice(); v >= 0) FAMFrequencies[v] = Value;
  FToneDirty = true;
}

void TToneGen::SetAMUseMultiplier(bool Value) {
  FAMUseMultiplier = Value;
  FToneDirty = true;
}

void TToneGen::ResetAM() {
  for (int i = 0; i < PartialVoiceCount; ++i) {
    FAMAmplitudes[i] = 0;
    FAMWaveforms[i] = tgSine;
    // Gives 0.5, 1, 1.5 and so on. Used as multipliers on 440 Hz these are 220, 440 and 660 Hz.
    FAMFrequencies[i] = static_cast<float>((i + 1.0) / 2.0);
  }
  FToneDirty = true;
}

int32_t TToneGen::SetNote(std::string Text) {
  // ParseNote works on a copy because it can write an octave back and still return 0 for a
  // frequency out of range. FOctave changes only when the note is accepted.
  int32_t octave = FOctave;
  const int32_t hertz = ParseNote(std::move(Text), octave);
  if (hertz == 0) return 0;
  SetFrequency(static_cast<int16_t>(hertz));
  FOctave = octave;
  FToneDirty = true;
  return hertz;
}

// Each partial keeps its own octave, so arrows in the text count from that voice's last note.
// Returns the value as stored, a ratio or hertz, and 0 when nothing was changed.
float TToneGen::SetAMNote(TTGAMLevel Voice, std::string Text) {
  const uint8_t v = Voice;
  if (v >= PartialVoiceCount) return 0.0f;
  int32_t octave = FAMOctaves[v];
  const int32_t hertz = ParseNote(std::move(Text), octave);
  if (hertz == 0) return 0.0f;
  float value = static_cast<float>(hertz);
  // A note of 660 Hz over a main tone of 440 is stored as 1.5. Generate multiplies again, so the
  // partial moves along when the main frequency changes later. SetFrequency keeps the divisor at
  // 20 or more.
  if (FAMUseMultiplier) value = static_cast<float>(static_cast<long double>(value) / FFrequency);
  FAMFrequencies[v] = value;
  FAMOctaves[v] = octave;
  FToneDirty = true;
  return value;
}

void TToneGen::ApplyVolume() {
  // Maps 0..100 to 0..65535, so 50 gives 32767. The left channel fills the low word and the right
  // one the high word.
  const uint32_t left = static_cast<uint32_t>(FLeftVolume * 65535 / 100);
  const uint32_t right = static_cast<uint32_t>(FRightVolume * 65535 / 100);
  waveOutSetVolume(FDeviceID, left + right * 65536u);
}

// Returns both channels in the form waveOutSetVolume takes. A device without separate volumes
// reports a single level in the low word, which is copied upwards: 0x8000 becomes 0x80008000. If
// the capabilities are unknown, the value is passed on as read.
uint32_t TToneGen::GetDeviceVolume() {
  DWORD v = 0;
  WAVEOUTCAPSA caps{};
  const bool capsKnown = waveOutGetDevCapsA(FDeviceID, &caps, sizeof caps) == MMSYSERR_NOERROR;
  const bool separate = capsKnown && (caps.dwSupport & WAVECAPS_LRVOLUME) != 0;
  if (waveOutGetVolume(FDeviceID, &v) != MMSYSERR_NOERROR) v = 0;
  if (separate || !capsKnown) return v;
  return v + (v << 16);
}

void TToneGen::Stop() {
  PlaySoundA(nullptr, nullptr, 0);
  FIdle = true;
}

// Ends the running sound before starting the next. Stop also sets FIdle, so the callers assign
// their own value afterwards.
void TToneGen::StartPlayback() {
  Stop();
  ApplyVolume();
  if (!FWaveImage) return;
  // Without SND_ASYNC the call returns when the sound has ended. SND_LOOP needs SND_ASYNC beside
  // it, so a loop runs in the background even if FAsync is off.
  DWORD flags = SND_MEMORY;
  if (FLoop)
    flags |= SND_ASYNC | SND_LOOP;
  else if (FAsync)
    flags |= SND_ASYNC;
  PlaySoundA(FWaveImage, nullptr, flags);
}

void TToneGen::Play() {
  // An applied envelope has replaced the plain samples, so they must be built again even if no
  // setting changed.
  if (FToneDirty || FEnvelopeApplied) Generate(false);
  StartPlayback();
  FIdle = !(FAsync || FLoop);
}

void TToneGen::PlayADSR() {
  // FEnvelopeApplied needs no test here: a plain build leaves FEnvelopeDirty set, which already
  // asks for a new one.
  if (FToneDirty || FEnvelopeDirty) Generate(true);
  StartPlayback();
  FIdle = !(FAsync || FLoop);
}

// Builds whatever the flags say. After a successful call Play finds nothing to rebuild and starts
// at once, until a setter marks the tone again.
bool TToneGen::Prepare() {
  ApplyVolume();
  return Generate(false);
}

// The same for PlayADSR, which then finds both of its flags cleared by ApplyEnvelope.
bool TToneGen::PrepareADSR() {
  ApplyVolume();
  return Generate(true);
}

void TToneGen::PresetVolume() { ApplyVolume(); }
