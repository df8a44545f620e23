// Simplified/traditional conversion of candidates on output.
//
// The switches are implemented here (they are plain settings bits). Building converted page
// slots is a seam filled by the conversion work that follows the composition engine.
#pragma once

namespace kal::engine {

struct InputContext;

// "上屏转换 - 繁体" / "上屏转换 - 简体": toggles one conversion; switching traditional on also
// switches simplified off.
void ToggleOutputConversion(InputContext& context, bool toTraditional);
void SetOutputConversion(InputContext& context, bool toTraditional, bool on);
bool OutputConversionOn(const InputContext& context, bool toTraditional);

// Fills page slots from candidate `candidateIndex` with converted displays, starting at page
// slot `firstSlot`; returns the number of slots filled, 0 when no conversion applies. Today: 0.
int ConvertDisplay(InputContext& context, int candidateIndex, int firstSlot);

}  // namespace kal::engine
