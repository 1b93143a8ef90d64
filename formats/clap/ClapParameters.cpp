/*
 * Translates between JUCE's normalised parameter values and the values a CLAP host sees, and
 * queues changes on their way to the host. ParameterMap describes every parameter once, at
 * construction: its id, range, stepping and module path. Lookups then turn a host id into an
 * index, and the conversions work by index. OutgoingChanges takes changes into a bounded queue and
 * falls back to per-parameter flags when a value no longer fits.
 */
#include "formats/clap/ClapParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelk::tornavel::clap
{
namespace
{
constexpr int kMaxSteps = 1 << 20; // beyond this a "stepped" parameter is a continuous one
constexpr int kTextLength = 1024;

bool isWhole (double v) noexcept
{
    return std::isfinite (v) && std::floor (v) == v;
}

// Nested groups named Filter and Envelope give "Filter/Envelope"; a parameter outside any named
// group gives an empty path.
juce::String moduleOf (juce::AudioProcessor& processor, juce::AudioProcessorParameter* parameter)
{
    juce::StringArray names;
    for (const auto* group : processor.getParameterTree().getGroupsForParameter (parameter))
        if (group->getName().isNotEmpty())
            names.add (group->getName());
    return names.joinIntoString ("/");
}

// Copies UTF-8 text into a C buffer of `capacity` bytes, never splitting a character.
void copyUtf8 (const juce::String& text, char* out, size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return;

    const char* utf8 = text.toRawUTF8();
    size_t length = std::strlen (utf8);

    if (length >= capacity)
    {
        // With capacity 4 and the five bytes of "abéc", length starts at 3, where the second byte
        // of é sits; it steps back to 2 and "ab" is copied.
        length = capacity - 1;
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
            --length; // utf8[length] continues a character that would be cut
    }

    std::memcpy (out, utf8, length);
    out[length] = 0;
}
} // namespace

// 32-bit FNV-1a over the UTF-8 bytes. The result depends on the text alone, so a parameter keeps
// its hash when others are added or reordered. The one value CLAP reserves as invalid becomes 0.
clap_id ParameterMap::hashId (const juce::String& parameterId) noexcept
{
    juce::uint32 hash = 2166136261u;
    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= static_cast<unsigned char> (*p);
        hash *= 16777619u;
    }
    return hash == CLAP_INVALID_ID ? 0u : hash;
}

ParameterMap::ParameterMap (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    slots.reserve ((size_t) parameters.size());

    for (int index = 0; index < parameters.size(); ++index)
    {
        Slot slot;
        slot.parameter = parameters[index];

        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (slot.parameter);
        // A parameter without a string id is hashed from its position, such as "#3", so its id
        // changes if it moves in the list.
        slot.id = hashId (withId != nullptr ? withId->getParameterID() : "#" + juce::String (index));

        const int steps = slot.parameter->getNumSteps();
        const bool discrete = slot.parameter->isDiscrete() || slot.parameter->isBoolean();

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (slot.parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            // Whole-number ranges are shown to the host in their own units: -24 to 24 in steps of
            // 1 stays -24 to 24.
            if (range.interval >= 1.0f && isWhole (range.interval) && isWhole (range.start) && isWhole (range.end))
            {
                slot.stepped = slot.plainSteps = true;
                slot.minimum = range.start;
                slot.maximum = range.end;
            }
        }

        // Other discrete parameters are numbered from zero, so three steps become 0, 1 and 2.
        // Whatever matches neither case stays continuous and passes its normalised value through.
        if (! slot.stepped && discrete && steps >= 2 && steps <= kMaxSteps)
        {
            slot.stepped = true;
            slot.minimum = 0.0;
            slot.maximum = steps - 1;
        }

        slot.numSteps = steps;
        slot.isEnum = slot.stepped && discrete;
        slot.module = moduleOf (processor, slot.parameter);
        slots.push_back (std::move (slot));
    }

    // A hash collision between two ids is resolved in index order, which keeps it stable.
    std::vector<clap_id> taken;
    // Ids 7, 7, 8 become 7, 8, 9. An id that reaches the invalid value is incremented once more
    // and wraps to 0.
    for (auto& slot : slots)
    {
        while (std::find (taken.begin(), taken.end(), slot.id) != taken.end() || slot.id == CLAP_INVALID_ID)
            ++slot.id;
        taken.push_back (slot.id);
    }

    for (int index = 0; index < size(); ++index)
        sortedIds.emplace_back (slots[(size_t) index].id, index);
    std::sort (sortedIds.begin(), sortedIds.end());
}

// The cookie is a shortcut, used only if it points into the slot array and that slot carries the
// requested id; otherwise a binary search decides. Cookies are slot addresses, so the array must
// not grow or be reordered after construction. An unknown id gives -1.
int ParameterMap::indexOf (clap_id id, const void* cookie) const noexcept
{
    if (cookie != nullptr && ! slots.empty())
    {
        const auto* slot = static_cast<const Slot*> (cookie);
        if (slot >= slots.data() && slot < slots.data() + slots.size() && slot->id == id)
            return (int) (slot - slots.data());
    }

    // Indices start at 0, so the pair (id, 0) never sorts after the entry being sought.
    const auto it = std::lower_bound (sortedIds.begin(), sortedIds.end(), std::make_pair (id, 0));
    return it != sortedIds.end() && it->first == id ? it->second : -1;
}

bool ParameterMap::fillInfo (int index, clap_param_info_t& info) const
{
    if (index < 0 || index >= size())
        return false;

    const auto& slot = slots[(size_t) index];
    info = {};
    info.id = slot.id;
    info.flags = 0;
    if (slot.stepped)
        info.flags |= CLAP_PARAM_IS_STEPPED;
    if (slot.isEnum)
        info.flags |= CLAP_PARAM_IS_ENUM;
    if (slot.parameter->isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    info.cookie = cookieAt (index);
    // JUCE limits the name in characters but the buffer is measured in bytes, so non-ASCII names
    // may still need cutting here.
    copyUtf8 (slot.parameter->getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    copyUtf8 (slot.module, info.module, sizeof (info.module));
    info.min_value = slot.minimum;
    info.max_value = slot.maximum;
    info.default_value = toHost (index, slot.parameter->getDefaultValue());
    return true;
}

// The index must be valid; callers check it first. A value that is not finite counts as 0. With
// five steps the maximum is 4, so 0.6 becomes 2.4 and rounds to 2.
double ParameterMap::toHost (int index, float normalised) const noexcept
{
    const auto& slot = slots[(size_t) index];
    const float n = std::isfinite (normalised) ? juce::jlimit (0.0f, 1.0f, normalised) : 0.0f;

    if (! slot.stepped)
        return n;

    if (slot.plainSteps)
    {
        // The cast holds because plainSteps is set only where the constructor found a ranged
        // parameter. Going through its range also respects any skew.
        const auto& range = static_cast<juce::RangedAudioParameter*> (slot.parameter)->getNormalisableRange();
        return juce::jlimit (slot.minimum, slot.maximum, (double) std::round (range.convertFrom0to1 (n)));
    }

    return std::round (n * slot.maximum);
}

// Inverse of toHost, with the same demand on the index. Stepped values are rounded before scaling:
// with five steps, 2.6 becomes 3 and then 0.75. A value that is not finite becomes the minimum.
float ParameterMap::toNormalised (int index, double hostValue) const noexcept
{
    const auto& slot = slots[(size_t) index];
    const double v = std::isfinite (hostValue) ? juce::jlimit (slot.minimum, slot.maximum, hostValue) : slot.minimum;

    if (! slot.stepped)
        return (float) v;

    const double step = std::round (v);

    if (slot.plainSteps)
    {
        const auto& range = static_cast<juce::RangedAudioParameter*> (slot.parameter)->getNormalisableRange();
        return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 ((float) step));
    }

    return slot.maximum > 0.0 ? (float) (step / slot.maximum) : 0.0f;
}

double ParameterMap::currentHostValue (int index) const noexcept
{
    return toHost (index, slots[(size_t) index].parameter->getValue());
}

bool ParameterMap::valueToText (int index, double hostValue, char* out, uint32_t capacity) const
{
    if (index < 0 || index >= size() || out == nullptr || capacity == 0)
        return false;

    const auto& slot = slots[(size_t) index];
    // Converting first clamps and rounds the host's value, so the text describes a value the
    // parameter can really take.
    copyUtf8 (slot.parameter->getText (toNormalised (index, hostValue), kTextLength), out, capacity);
    return true;
}

// On failure the caller's value is left untouched; blank text and text the parameter turns into a
// non-finite number both count as failure.
bool ParameterMap::textToValue (int index, const char* text, double& hostValue) const
{
    if (index < 0 || index >= size() || text == nullptr)
        return false;

    // JUCE decodes a stray byte as the start of a longer character and reads past the end.
    const auto length = std::strlen (text);
    if (length > 4096 || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return false;

    const auto trimmed = juce::String::fromUTF8 (text, (int) length).trim();
    if (trimmed.isEmpty())
        return false;

    const float normalised = slots[(size_t) index].parameter->getValueForText (trimmed);
    if (! std::isfinite (normalised))
        return false;

    // toHost also clamps, so text parsed as 1.3 is reported as the maximum.
    hostValue = toHost (index, normalised);
    return true;
}

//==============================================================================
OutgoingChanges::OutgoingChanges (int numParameters, int capacity)
    : numParams (numParameters),
      fifo (capacity),
      entries ((size_t) capacity),
      overflowed ((size_t) numParameters),
      fromAudio ((size_t) numParameters)
{
}

// Returns true only for the first push since the pending flag was last cleared, so a burst of
// changes needs just one wake-up. The entry or overflow flag is stored before that exchange, so
// whoever acts on the result can find it.
bool OutgoingChanges::push (int index, Kind kind, float normalised)
{
    if (index < 0 || index >= numParams)
        return false;

    {
        // AbstractFifo supports a single writer, so the lock makes producers on several threads
        // take turns.
        const juce::ScopedLock lock (producerLock);
        if (fifo.getFreeSpace() > 0)
        {
            const auto slot = fifo.write (1);
            // One reserved entry lies in either the first or the second block, depending on where
            // the ring wraps.
            entries[(size_t) (slot.blockSize1 > 0 ? slot.startIndex1 : slot.startIndex2)] = { index, kind, normalised };
        }
        else if (kind == Kind::value)
        {
            // The flag records which parameter changed but not its value. The summary flag is set
            // last, so a reader that sees it also finds the parameter's own flag.
            overflowed[(size_t) index].store (true);
            overflowAny.store (true);
        }
    }

    return ! pendingSinceDrain.exchange (true);
}

void OutgoingChanges::markFromAudio (int index) noexcept
{
    if (index < 0 || index >= numParams)
        return;

    // The same order as in push: the parameter's flag first, then the summary.
    fromAudio[(size_t) index].store (true);
    audioAny.store (true);
}
} // namespace zelk::tornavel::clap
