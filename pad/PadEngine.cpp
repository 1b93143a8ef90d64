#include "pad/PadEngine.h"

namespace zelk::pad
{
Engine::Engine (juce::AudioProcessorValueTreeState& state,
                std::vector<int> candidateIndices,
                std::function<juce::String (int)> sectionTitleOf,
                PadTemplateList builtInTemplates,
                juce::File userTemplatesFile,
                bool allowRandom,
                juce::String idPrefix)
    : apvts (state),
      candidates (std::move (candidateIndices)),
      sectionTitle (std::move (sectionTitleOf)),
      builtIns (std::move (builtInTemplates)),
      templatesFile (std::move (userTemplatesFile)),
      randomAllowed (allowRandom),
      prefix (std::move (idPrefix))
{
    const char* letters[] = { "X", "Y", "Z", "W" };
    for (int i = 0; i < 4; ++i)
        axes[i] = apvts.getParameter (prefix + letters[i]);

    startTimer (16);
}

Engine::~Engine()
{
    stopTimer();
}

PadTemplateList builtInTemplates()
{
    return {};
}
} // namespace zelk::pad
