#include "AlsaNames.h"

#include <cstdlib>
#include <cstring>

#include "MMSystem.h"

namespace platform {
namespace {

void SetUnlessSet(const char* variable, const std::string& value, const char* userVariable = nullptr) {
  if (std::getenv(variable) || (userVariable && std::getenv(userVariable))) return;
  setenv(variable, value.c_str(), 0);
}

}  // namespace

void NameStreamsAfter(const char* program, const char* iconName) {
  if (!program || !*program) return;
  // The pulse plugin names its client "ALSA plug-in [binary]" itself, and a
  // plain PULSE_PROP_ entry never replaces a key that is already set, so the
  // override form is the one that reaches the server.
  SetUnlessSet("PULSE_PROP_OVERRIDE_application.name", program, "PULSE_PROP_application.name");
  if (iconName && *iconName)
    SetUnlessSet("PULSE_PROP_OVERRIDE_application.icon_name", iconName,
                 "PULSE_PROP_application.icon_name");
  // PipeWire's own plugin adds these to every stream it creates.
  std::string props = std::string("{ application.name = \"") + program + "\"";
  if (iconName && *iconName) props += std::string(" application.icon-name = \"") + iconName + "\"";
  SetUnlessSet("PIPEWIRE_PROPS", props + " }");
}

std::string DeviceNameFrom(const char* description) {
  std::string name(description, std::strcspn(description, "\r\n"));
  const size_t limit = MAXPNAMELEN - 1;
  if (name.size() > limit) {
    // A sentence about the route names what a user knows at its end:
    // "Playback/recording through the PulseAudio sound server", "Default
    // ALSA Output (currently PipeWire Media Server)".
    const size_t through = name.rfind("through the ");
    const size_t currently = name.rfind("(currently ");
    if (currently != std::string::npos && name.back() == ')')
      name = name.substr(currently + 11, name.size() - currently - 12);
    else if (through != std::string::npos)
      name = name.substr(through + 12);
  }
  if (name.size() > limit) {
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

std::string DescribedDeviceName(const AlsaApi& api, const char* device, const char* fallback) {
  std::string name;
  void** hints = nullptr;
  if (api.nameHint(-1, "pcm", &hints) == 0 && hints) {
    for (void** hint = hints; *hint; ++hint) {
      char* hintName = api.nameGetHint(*hint, "NAME");
      const bool match = hintName && std::strcmp(hintName, device) == 0;
      std::free(hintName);
      if (!match) continue;
      if (char* description = api.nameGetHint(*hint, "DESC")) {
        name = DeviceNameFrom(description);
        std::free(description);
      }
      break;
    }
    api.nameFreeHint(hints);
  }
  return name.empty() ? fallback : name;
}

}  // namespace platform
