#pragma once
// The nine files the tool deploys beside the archives it builds: a stub plugin per game and an INI
// fragment per Fallout 4-family game. The contents are inflated from the program's own compressed
// copies when the object is created and stay constant afterwards.
#include <string_view>
#include <vector>

#include "payloads/FileContainer.h"

namespace vesk::payloads {

class TPayloads {
 public:
  TPayloads();

  TFileContainer VeskFileTES5;
  TFileContainer VeskFileSSE;
  TFileContainer VeskFileSSEVR;
  TFileContainer VeskFileFO4;
  TFileContainer VeskCfgFO4;
  TFileContainer VeskFileFO4VR;
  TFileContainer VeskCfgFO4VR;
  TFileContainer VeskFileFO76;
  TFileContainer VeskCfgFO76;

  // The container of a component name (exact case), or null.
  const TFileContainer* Find(std::string_view component) const;
  // Every component name, in the order of the game table.
  static std::vector<std::string_view> ComponentNames();
};

}  // namespace vesk::payloads
