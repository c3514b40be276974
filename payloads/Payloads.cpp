/*
 * Ties component names to the containers of TPayloads through one table, kMembers, which the
 * constructor, Find and ComponentNames all walk. The constructor inflates each embedded stream
 * into its container, so a damaged stream or a missing name makes construction throw. Embedded
 * streams are matched by name, so their order in the generated file doesn't matter.
 */
#include "payloads/Payloads.h"

#include <array>
#include <stdexcept>
#include <string>

#include "payloads/EmbeddedPayloads.h"

namespace vesk::payloads {
namespace {

struct TMember {
  std::string_view Component;
  TFileContainer TPayloads::*Container;
};

// The order is the one ComponentNames returns. A missing row would still compile and leave a null
// member pointer at the end, so keep one row per payload.
constexpr std::array<TMember, kPayloadCount> kMembers = {{
    {"VeskFileTES5", &TPayloads::VeskFileTES5},
    {"VeskFileSSE", &TPayloads::VeskFileSSE},
    {"VeskFileSSEVR", &TPayloads::VeskFileSSEVR},
    {"VeskFileFO4", &TPayloads::VeskFileFO4},
    {"VeskCfgFO4", &TPayloads::VeskCfgFO4},
    {"VeskFileFO4VR", &TPayloads::VeskFileFO4VR},
    {"VeskCfgFO4VR", &TPayloads::VeskCfgFO4VR},
    {"VeskFileFO76", &TPayloads::VeskFileFO76},
    {"VeskCfgFO76", &TPayloads::VeskCfgFO76},
}};

const TEmbeddedPayload& Embedded(std::string_view component) {
  for (const TEmbeddedPayload& payload : kEmbeddedPayloads)
    if (payload.Component == component) return payload;
  throw std::logic_error("No embedded payload named " + std::string(component));
}

}  // namespace

TPayloads::TPayloads() {
  for (const TMember& member : kMembers)
    (this->*member.Container).ReadCompressedData(Embedded(member.Component).CompressedData);
}

const TFileContainer* TPayloads::Find(std::string_view component) const {
  for (const TMember& member : kMembers)
    if (member.Component == component) return &(this->*member.Container);
  return nullptr;
}

std::vector<std::string_view> TPayloads::ComponentNames() {
  std::vector<std::string_view> names;
  for (const TMember& member : kMembers) names.push_back(member.Component);
  return names;
}

}  // namespace vesk::payloads
