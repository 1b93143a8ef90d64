#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zelk::tornavel
{
// The one reader of XML that comes from outside: host states (VST3 and CLAP), preset, sound and
// sequence files, the MIDI map, pad templates and the settings files. Presets and sessions are
// shared between strangers, so every text is read as hostile.
//
// It is built on expat (Debian's libexpat1), a streaming parser made for untrusted input: it
// keeps its open tags on a stack of its own and never recurses on the input's depth, never
// reads past the bytes it is given, and checks well-formedness whole (a repeated attribute, a
// tag left open, a text cut off inside a tag, a comment, an attribute or a character reference
// are errors). On top of it this reader refuses, as a whole:
// - text nested deeper than kMaxXmlDepth elements, counted as expat opens them, so nothing
//   that walks the tree later (JUCE's copies, writers and destructors recurse) goes deeper;
// - any document type declaration, and with it every entity other than the five predefined
//   ones and character references: nothing is ever expanded;
// - an element with more than kMaxXmlAttributes attributes (a tree adds each by a search);
// - an encoding expat does not know (it reads UTF-8, UTF-16 with its mark, ISO-8859-1 and
//   US-ASCII).
// Comments, CDATA, processing instructions and text between tags are passed over: none of our
// files keeps anything there. The tree holds the attributes' texts as they stand; their numbers
// are read with readNumber and its kin (NumberText.h), never with JUCE's String readers.
// JUCE's XmlDocument is never given outside text.
constexpr int kMaxXmlDepth = 64;
constexpr int kMaxXmlAttributes = 256;

// The tree of a whole text of `size` bytes, or an invalid tree when it is refused.
juce::ValueTree readXmlTree (const char* text, size_t size);
juce::ValueTree readXmlTree (const juce::MemoryBlock& text);

// The tree of a whole file; an invalid tree when it is missing, unreadable or refused.
juce::ValueTree readXmlFile (const juce::File& file);

// A processor's state as JUCE keeps XML in a memory block: "VC2!", the text's length (32 bits,
// little-endian), the UTF-8 text and a zero. A block whose length runs past its end (a stream
// cut off on the way) is refused with the rest.
juce::ValueTree readXmlStateBlock (const void* data, size_t size);

// JUCE's properties files (the window's settings, the standalone program's devices and state)
// read their text with JUCE's own parser. Called before one is opened: a file this reader
// refuses is set aside beside itself (".unreadable" added to its name) and the settings start
// from their defaults; a file it takes is written back as JUCE writes it wherever the text
// differs, so JUCE's parser only ever reads text of JUCE's own making. False when a file that
// needed either could not be moved or written (then it is left as it was, and should not be
// opened).
bool readySettingsFile (const juce::File& file);
} // namespace zelk::tornavel
