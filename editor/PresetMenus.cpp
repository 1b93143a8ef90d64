// The preset row: the preset, SOUND and SEQUENCE menus, the arrow keys and the save choosers.
#include "editor/PresetMenus.h"

#include "factory/FactoryPresets.h"
#include "processor/UserFiles.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel::editor
{
namespace
{
const juce::String undoReminder ("  |  UNDO BRINGS BACK WHAT YOU HAD");

// The factory rows into `main` and `glass`: each category once, under its heading, its rows in
// row order, each row the item of its program number + 1.
template <typename IsTicked>
void addFactoryRows (juce::PopupMenu& main, juce::PopupMenu& glass, IsTicked&& isTicked)
{
    const auto& rows = factoryPresets();
    for (const auto& category : factoryCategories())
    {
        auto& menu = category.name.startsWith ("GLASS") ? glass : main;
        menu.addSectionHeader (factorySectionHeading (category.name));
        for (int i : category.rows)
            menu.addItem (i + 1, rows[(size_t) i].name, true, isTicked (i, rows[(size_t) i]));
    }
}

juce::String presetLoadedStatus (const PresetActions& presets)
{
    return "PRESET  |  " + presets.currentHeld().presetName.toUpperCase() + undoReminder;
}
} // namespace

juce::Array<juce::File> listUserFiles (const juce::File& folder, const char* extension)
{
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*.") + extension);
    // The wildcard also takes "x.tornavelsound" for "*.tornavel" on some systems: keep the exact kind.
    files.removeIf ([extension] (const juce::File& f) { return ! f.hasFileExtension (extension); });
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        const int byName = a.getFileName().compareNatural (b.getFileName());
        return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
    });
    return files;
}

std::vector<int> factoryMenuOrder()
{
    // The rows as the menus list them: each category's rows in row order, the categories in
    // the order the list first names them (the GLASS submenu after the main menu).
    std::vector<int> order;
    order.reserve (factoryPresets().size());
    for (const auto& category : factoryCategories())
        order.insert (order.end(), category.rows.begin(), category.rows.end());
    return order;
}

//==============================================================================
juce::PopupMenu buildPresetMenu (const juce::String& presetName, int currentProgram,
                                 const juce::Array<juce::File>& presetFiles)
{
    juce::PopupMenu menu, glass;
    addFactoryRows (menu, glass, [&] (int i, const FactoryPreset& row) {
        return i == currentProgram && row.name == presetName;
    });

    menu.addSeparator();
    menu.addSubMenu ("GLASS  (QUILMERA'S PRESETS)", glass);

    if (! presetFiles.isEmpty())
    {
        juce::PopupMenu mine;
        for (int k = 0; k < presetFiles.size(); ++k)
            mine.addItem (kFirstFileItem + k, presetFiles[k].getFileNameWithoutExtension());
        menu.addSubMenu ("MY PRESETS", mine);
    }
    return menu;
}

void breakIntoColumnsToFit (juce::PopupMenu& menu, juce::LookAndFeel& look, int screenHeight, float scale)
{
    if (! std::isfinite (scale) || scale <= 0.0f || screenHeight <= 0)
        return;

    // Each item's height as JUCE's menu window measures it (a heading half as tall again).
    const juce::PopupMenu::Options options;
    std::vector<juce::PopupMenu::Item*> items;
    std::vector<int> heights;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        item.shouldBreakAfter = false;
        int w = 80, h = 16;
        if (item.isSectionHeader)
        {
            look.getIdealPopupMenuItemSizeWithOptions (item.text, false, -1, w, h, options);
            h += h / 2;
        }
        else
        {
            look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, options.getStandardItemHeight(), w, h, options);
        }
        items.push_back (&item);
        heights.push_back (juce::jlimit (1, 600, h));
    }
    const int count = (int) items.size();

    // The window keeps 24 pixels of the screen free and draws its border around the items, all
    // in the menu's own units: the screen's height at the scale the menu shows at.
    const int border = look.getPopupMenuBorderSizeWithOptions (options);
    const int room = (juce::Rectangle<int> (1, screenHeight) / scale).getHeight() - 24 - 2 * border;
    int total = 0;
    for (int h : heights)
        total += h;
    if (total <= room || count < 2)
        return;

    // Fills columns up to `limit` and gives the breaks (the index of each column's last item);
    // a heading that would close a column opens the next one instead.
    const auto fill = [&] (int limit) {
        std::vector<int> breaks;
        int height = 0, first = 0;
        for (int i = 0; i < count; ++i)
        {
            if (i > first && height + heights[(size_t) i] > limit)
            {
                int last = i - 1;
                if (items[(size_t) last]->isSectionHeader && last > first)
                    --last;
                breaks.push_back (last);
                first = last + 1;
                height = 0;
                for (int k = first; k < i; ++k)
                    height += heights[(size_t) k];
            }
            height += heights[(size_t) i];
        }
        return breaks;
    };

    // As few columns as the screen allows, then as even as they go at that number.
    auto breaks = fill (room);
    const auto fewest = breaks.size();
    for (int limit = std::max (1, total / (int) (fewest + 1)); limit < room; ++limit)
    {
        auto even = fill (limit);
        if (even.size() <= fewest)
        {
            breaks = std::move (even);
            break;
        }
    }
    for (int last : breaks)
        items[(size_t) last]->shouldBreakAfter = true;
}

juce::String handlePresetMenuResult (PresetActions& presets, int result,
                                     const juce::Array<juce::File>& presetFiles)
{
    if (result >= kFirstFileItem && result - kFirstFileItem < presetFiles.size())
    {
        const auto& file = presetFiles.getReference (result - kFirstFileItem);
        if (! presets.loadUserPreset (file))
            return {};
        return "PRESET  |  " + file.getFileNameWithoutExtension().toUpperCase();
    }

    if (result >= 1 && result <= (int) factoryPresets().size())
    {
        presets.loadFactoryPreset (result - 1);
        return presetLoadedStatus (presets);
    }
    return {};
}

juce::String stepFactoryPreset (PresetActions& presets, int delta)
{
    // The arrows walk the rows in the order the preset menu shows them, round both ends, so
    // stepping goes through one category before the next; program numbers stay as they are.
    static const std::vector<int> order = factoryMenuOrder();
    const int rows = (int) order.size();
    if (rows <= 0)
        return {};

    // A host may hold a program outside the list: it counts as the first row.
    const int current = presets.getCurrentProgram();
    const auto at = std::find (order.begin(), order.end(), current);
    const int position = at == order.end() ? 0 : (int) (at - order.begin());
    const int row = order[(size_t) ((((position + delta) % rows) + rows) % rows)];
    presets.loadFactoryPreset (row);
    return presetLoadedStatus (presets);
}

//==============================================================================
juce::PopupMenu buildHalfMenu (bool sequence, const juce::String& halfName, const juce::Array<juce::File>& halfFiles,
                               const juce::Array<juce::File>& presetFiles)
{
    juce::PopupMenu menu, glass;
    // A short heading: a long one widens the first column until no second column fits on a
    // laptop screen and the menu scrolls. What a half holds goes to the status line.
    menu.addSectionHeader (sequence ? "SEQUENCES" : "SOUNDS");
    addFactoryRows (menu, glass, [&] (int, const FactoryPreset& row) { return row.name == halfName; });
    menu.addSubMenu ("GLASS  (QUILMERA'S)", glass);

    if (! halfFiles.isEmpty())
    {
        juce::PopupMenu mine;
        for (int j = 0; j < halfFiles.size(); ++j)
            mine.addItem (kFirstFileItem + j, halfFiles[j].getFileNameWithoutExtension());
        menu.addSubMenu (sequence ? "MY SEQUENCES" : "MY SOUNDS", mine);
    }

    if (! presetFiles.isEmpty())
    {
        juce::PopupMenu fromPresets;
        for (int k = 0; k < presetFiles.size(); ++k)
            fromPresets.addItem (kFirstFileItem + halfFiles.size() + k, presetFiles[k].getFileNameWithoutExtension());
        menu.addSubMenu (sequence ? "FROM MY PRESETS (THEIR SEQUENCE)" : "FROM MY PRESETS (THEIR SOUND)", fromPresets);
    }

    menu.addSeparator();
    menu.addItem (kSaveHalfItem, sequence ? "SAVE THIS SEQUENCE ..." : "SAVE THIS SOUND ...");
    return menu;
}

juce::String halfMenuExplanation (bool sequence)
{
    return sequence ? "SEQUENCES  |  THE STEPS, RATE, DIRECTION, SWING, GLIDE, THE PEDAL; THE SOUND STAYS"
                    : "SOUNDS  |  THE EDGE AND ITS MODULES; THE SEQUENCE STAYS";
}

juce::String handleHalfMenuResult (PresetActions& presets, bool sequence, int result,
                                   const juce::Array<juce::File>& files)
{
    const auto load = [&] (const float* values, const juce::String& name) {
        if (sequence)
            presets.loadSequence (values, name);
        else
            presets.loadSound (values, name);

        const auto held = presets.currentHeld();
        return sequence ? "SEQUENCE  |  " + held.sequenceName.toUpperCase() + "  |  THE SOUND STAYS" + undoReminder
                        : "SOUND  |  " + held.soundName.toUpperCase() + "  |  THE SEQUENCE STAYS" + undoReminder;
    };

    if (result >= kFirstFileItem && result - kFirstFileItem < files.size())
    {
        const auto& file = files.getReference (result - kFirstFileItem);
        const auto values = readValuesFile (file);
        if (! values.has_value())
            return {};
        return load (values->data(), file.getFileNameWithoutExtension());
    }

    const auto& rows = factoryPresets();
    if (result >= 1 && result <= (int) rows.size())
    {
        const auto& row = rows[(size_t) result - 1];
        return load (row.values, row.name);
    }
    return {};
}

//==============================================================================
juce::String savePresetTo (PresetActions& presets, const juce::File& chosen)
{
    if (chosen == juce::File())
        return {};

    const auto written = presets.savePreset (chosen);
    if (written == juce::File())
        return {};
    return "SAVED  |  " + written.getFileNameWithoutExtension().toUpperCase() + "  |  MY PRESETS";
}

juce::String saveHalfTo (PresetActions& presets, const juce::File& chosen, bool sequence)
{
    if (chosen == juce::File())
        return {};

    const auto written = presets.saveHalf (chosen, sequence);
    if (written == juce::File())
        return {};
    return "SAVED  |  " + written.getFileNameWithoutExtension().toUpperCase()
           + (sequence ? "  |  MY SEQUENCES" : "  |  MY SOUNDS");
}
} // namespace zelk::tornavel::editor
