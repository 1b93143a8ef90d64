#pragma once

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
// RANDOM's words and rules. The roll itself is ZelkTornavelProcessor::rollRandom.

// The strength of a roll by its unclamped amount: below 0.25 "SUBTLE", below 0.5 "MILD",
// below 0.8 "BOLD", else "WILD".
juce::String randomStrengthWord (float amount);

// "RANDOM  " + the groups joined by single blanks + "  (" + the strength word + ")".
juce::String randomStepName (const juce::StringArray& groups, float amount);

// Draws full-strength targets for the named groups into `target` (kNumTableParams plain values that start
// as the current ones). A group is a module's section of the table ("WHEEL" .. "LFO"), drawn in
// table order, row by row: by the row's own rule, or by its kind where it has none; other names
// draw nothing. FRENO, VOICE's switch, MIX, DRY, MATCH, OUT, the VAIVEN group and ENGINE are
// never drawn.
void drawRandomTargets (const juce::StringArray& groups, float* target, juce::Random& random);

// A factory row for a shore that RANDOM draws: never row 0 ("INIT"); -1 when the list holds
// nothing else to draw.
int drawShorePreset (int numFactoryRows, juce::Random& random);
} // namespace zelk::tornavel
