// SPDX-License-Identifier: MIT
// Control commands, one line each, as the control socket takes them:
//   snapshot [PATH] [@ID]   write the monitor picture as PNG (default RAVIX_EMU_PNG)
//   unplug [ID] | replug [ID]
//   fault FAULTS            schedule faults (syntax of RAVIX_EMU_FAULTS)
//   clear-faults [ID]       the scheduled faults
//   clear-lasting [ID]      the lasting ones: open-fails, kernel-driver, set-config-error, claim-error
//   status [ID]             plug state, scanned-out mode, overlay, decoded headers
// Replies begin with "ok" or "error".
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "State.h"

namespace emu {

namespace {

Device deviceArgument(std::istringstream& in) {
  std::string word;
  if (!(in >> word)) return firstDongle();
  if (word[0] == '@') word = word.substr(1);
  int id = std::atoi(word.c_str());
  for (Device d : devices())
    if (d.id() == id) return d;
  return Device();
}

std::string status(Device d) {
  Scanout s = d.scanout();
  Overlay o = d.overlay();
  Stats st = d.stats();
  char text[256];
  std::snprintf(text, sizeof text,
                "ok device=%d plugged=%d address=%d mode=%dx%d refresh=%.2f overlay=%s headers=%llu past_frame=%llu",
                d.id(), d.plugged() ? 1 : 0, d.address(), s.width, s.height, s.timing.refreshHz,
                o.on ? "on" : "off", static_cast<unsigned long long>(st.transferHeaders),
                static_cast<unsigned long long>(st.pastFrameHeaders));
  return text;
}

}  // namespace

std::string control(const std::string& command) {
  std::istringstream in(command);
  std::string verb;
  in >> verb;
  if (verb == "snapshot") {
    std::string path;
    in >> path;
    Device d;
    if (!path.empty() && path[0] == '@') {
      std::istringstream id(path);
      d = deviceArgument(id);
      path.clear();
    } else {
      d = deviceArgument(in);
    }
    if (path.empty() && std::getenv("RAVIX_EMU_PNG")) path = std::getenv("RAVIX_EMU_PNG");
    if (path.empty()) return "error no path";
    if (!d.valid()) return "error no such device";
    return d.snapshot(path) ? "ok " + path : "error no picture";
  }
  if (verb == "unplug" || verb == "replug" || verb == "status" || verb == "clear-faults" ||
      verb == "clear-lasting") {
    Device d = deviceArgument(in);
    if (!d.valid()) return "error no such device";
    if (verb == "unplug") d.unplug();
    else if (verb == "replug") d.replug();
    else if (verb == "clear-faults") clearFaults(d);
    else if (verb == "clear-lasting") d.clearLastingFaults();
    return status(d);
  }
  if (verb == "fault") {
    std::string faults, error;
    std::getline(in, faults);
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> g(s.lock);
    return detail::applyFaults(s, faults, &error) ? "ok" : "error " + error;
  }
  return "error unknown command '" + verb + "'";
}

}  // namespace emu
