// The preset row's menus and files: what each menu lists, under which ids, texts and ticks;
// what each choice loads and reports; the arrow keys round the ends; the save choosers'
// results; and the keys of the open window reaching them. HOME is a temporary folder.
#include "editor/EditorSettings.h"
#include "editor/PresetMenus.h"
#include "editor/ZelkTornavelEditor.h"
#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"
#include "processor/UserFiles.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/UserFoldersRig.h"
#include "support/ViewHarness.h"
#include "ui/widgets/LookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <ostream>
#include <set>

using namespace zelk::tornavel;
using namespace zelk::tornavel::editor;
using zelk::test::findMenuItem;
using zelk::test::MenuItem;
using zelk::test::menuIds;
using zelk::test::menuItems;

namespace
{
int numRows() { return (int) factoryPresets().size(); }

float live (ZelkTornavelProcessor& p, int i) { return p.parameter (i).convertFrom0to1 (p.parameter (i).getValue()); }

void setLive (ZelkTornavelProcessor& p, int i, float plain)
{
    p.parameter (i).setValueNotifyingHost (p.parameter (i).convertTo0to1 (plain));
}

std::vector<MenuItem> tickedItems (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> ticked;
    for (const auto& item : menuItems (menu))
        if (item.isTicked)
            ticked.push_back (item);
    return ticked;
}

const MenuItem* findText (const std::vector<MenuItem>& items, const juce::String& text)
{
    for (const auto& item : items)
        if (item.text == text)
            return &item;
    return nullptr;
}

// One run of factory rows under a heading, as a menu shows it.
struct Section
{
    int depth = 0;
    juce::String heading;
    std::vector<int> ids;
    bool operator== (const Section& other) const { return depth == other.depth && heading == other.heading && ids == other.ids; }
};

std::ostream& operator<< (std::ostream& out, const Section& section)
{
    out << section.depth << " " << section.heading << " [";
    for (int id : section.ids)
        out << " " << id;
    return out << " ]";
}

// The headed runs of factory items of a menu (its GLASS submenu one level down).
std::vector<Section> factorySections (const juce::PopupMenu& menu)
{
    std::vector<Section> sections;
    std::map<int, size_t> open; // depth -> the section its items go to
    for (const auto& item : menuItems (menu))
    {
        if (item.isHeader)
        {
            open[item.depth] = sections.size();
            sections.push_back ({ item.depth, item.text, {} });
        }
        else if (item.id >= 1 && item.id <= numRows() && open.count (item.depth) != 0)
        {
            sections[open[item.depth]].ids.push_back (item.id);
        }
    }
    sections.erase (std::remove_if (sections.begin(), sections.end(), [] (const Section& s) { return s.ids.empty(); }), sections.end());
    return sections;
}

// What every factory menu shows: each category once, in the order the list first names it,
// holding all of its rows in row order; GLASS categories in the submenu.
std::vector<Section> everyCategoryOnce()
{
    const auto& rows = factoryPresets();
    std::vector<Section> sections;
    juce::StringArray seen;
    for (int row = 0; row < numRows(); ++row)
    {
        const auto& category = rows[(size_t) row].category;
        if (seen.contains (category))
            continue;
        seen.add (category);
        Section section { rows[(size_t) row].isGlass() ? 1 : 0, factorySectionHeading (category), {} };
        for (int r = row; r < numRows(); ++r)
            if (rows[(size_t) r].category == category)
                section.ids.push_back (r + 1);
        sections.push_back (section);
    }
    return sections;
}

struct PresetRow : zelk::test::UserFoldersRig
{
    // A user preset file whose EDGE differs from the live one, written by the processor's saver.
    juce::File writePreset (const juce::String& name, float edge)
    {
        const auto before = p.currentHeld();
        const float liveEdge = live (p, idx::edge);
        setLive (p, idx::edge, edge);
        auto file = p.savePreset (presetsFolder().getChildFile (name));
        setLive (p, idx::edge, liveEdge);
        p.setHeld (before);
        p.undoHistory().clearUndoHistory();
        return file;
    }
};
} // namespace

TEST_F (PresetRow, ThePresetMenuListsEveryFactoryRowOnceUnderItsHeadings)
{
    const auto menu = buildPresetMenu ("INIT", 0, {});
    const auto items = menuItems (menu);
    const auto& rows = factoryPresets();

    // Every row is its item, once, with its name; KNIFE rows in the main menu, GLASS rows in the submenu.
    auto ids = menuIds (menu);
    std::set<int> unique (ids.begin(), ids.end());
    EXPECT_EQ (unique.size(), ids.size());
    EXPECT_EQ ((int) ids.size(), numRows());
    for (int i = 0; i < numRows(); ++i)
    {
        const auto* item = findMenuItem (items, i + 1);
        ASSERT_NE (item, nullptr) << i;
        EXPECT_EQ (item->text, rows[(size_t) i].name);
        EXPECT_EQ (item->depth, rows[(size_t) i].isGlass() ? 1 : 0) << rows[(size_t) i].name;
    }

    // A heading opens the menu.
    ASSERT_FALSE (items.empty());
    EXPECT_TRUE (items.front().isHeader);
    EXPECT_EQ (items.front().text, "INIT");

    // Without user presets the GLASS submenu, after a separator, ends the menu.
    std::vector<MenuItem> top;
    for (const auto& item : items)
        if (item.depth == 0)
            top.push_back (item);
    ASSERT_GE (top.size(), 2u);
    EXPECT_TRUE (top.back().hasSubMenu);
    EXPECT_EQ (top.back().text, "GLASS  (QUILMERA'S PRESETS)");
    EXPECT_TRUE (top[top.size() - 2].isSeparator);
    EXPECT_EQ (findText (items, "MY PRESETS"), nullptr);
}

TEST_F (PresetRow, EveryCategoryIsOneSectionHoldingAllItsRowsInEachMenu)
{
    // Rows 1 to 4 open HYPNO, ZAP, DRIFT and SLOW ahead of their other rows: each category still
    // shows once, its rows gathered, every row under its own program number.
    const auto expected = everyCategoryOnce();
    ASSERT_GE (expected.size(), 25u);
    EXPECT_EQ (expected[1].heading, "HYPNOS");
    EXPECT_EQ (expected[1].ids.front(), 2) << "row 1 leads its category";

    const std::pair<const char*, juce::PopupMenu> menus[] = {
        { "preset", buildPresetMenu ("INIT", 0, {}) },
        { "SOUND", buildHalfMenu (false, {}, {}, {}) },
        { "SEQUENCE", buildHalfMenu (true, {}, {}, {}) },
    };
    for (const auto& [name, menu] : menus)
    {
        SCOPED_TRACE (name);
        const auto sections = factorySections (menu);
        EXPECT_EQ (sections, expected);

        std::vector<int> seen (factoryPresets().size(), 0);
        for (int id : menuIds (menu))
            if (id >= 1 && id <= numRows())
                ++seen[(size_t) id - 1];
        for (int row = 0; row < numRows(); ++row)
            EXPECT_EQ (seen[(size_t) row], 1) << row;
    }

    // A gathered row still loads under its own number.
    handlePresetMenuResult (p, 2, {});
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_EQ (p.currentHeld().presetName, factoryPresets()[1].name);
}

// How JUCE 7.0.5 lays out one level of a popup menu on a screen (PopupMenu's window: the ideal
// item sizes from the look and feel, its column search and its column widths): the size it
// opens at and whether it must scroll.
struct MenuLayout
{
    int columns = 1, width = 0, height = 0;
    bool scrolls = false;
};

MenuLayout layOutLikeJuce (const juce::PopupMenu& menu, juce::LookAndFeel& look, juce::Rectangle<int> screen, float scale)
{
    // A menu opened at a control of a scaled window is laid out at that scale: in a screen as
    // many units larger.
    screen = (screen.toFloat() / scale).toNearestInt();
    const juce::PopupMenu::Options options;
    std::vector<juce::Point<int>> sizes;
    std::vector<size_t> breaks; // the items that close a column the menu breaks itself
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.shouldBreakAfter)
            breaks.push_back (sizes.size());
        int w = 80, h = 16;
        if (item.isSectionHeader)
        {
            look.getIdealPopupMenuItemSizeWithOptions (item.text, false, -1, w, h, options);
            h += h / 2;
            w += w / 4;
        }
        else
        {
            look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, options.getStandardItemHeight(), w, h, options);
        }
        sizes.push_back ({ w, juce::jlimit (1, 600, h) });
    }

    const int maxWidth = screen.getWidth() - 24, maxHeight = screen.getHeight() - 24;
    const int border = look.getPopupMenuBorderSizeWithOptions (options);
    const int n = (int) sizes.size();
    MenuLayout layout;
    int contentHeight = 0;
    if (! breaks.empty() && breaks.back() + 1 < sizes.size())
    {
        // Columns as the menu breaks them; each as wide as its widest item, within JUCE's limit.
        breaks.push_back (sizes.size() - 1);
        layout.columns = (int) breaks.size();
        for (size_t first = 0, column = 0; column < breaks.size(); first = breaks[column++] + 1)
        {
            int columnWidth = options.getStandardItemHeight(), columnHeight = 0;
            for (size_t i = first; i <= breaks[column]; ++i)
            {
                columnWidth = std::max (columnWidth, sizes[i].x);
                columnHeight += sizes[i].y;
            }
            layout.width += std::min (maxWidth / std::max (1, layout.columns - 2), columnWidth + 2 * border);
            contentHeight = std::max (contentHeight, columnHeight);
        }
        layout.height = std::min (contentHeight + 2 * border, maxHeight);
        layout.scrolls = contentHeight + 2 * border > maxHeight;
        return layout;
    }
    const auto measure = [&] (int columns) {
        layout.columns = columns;
        layout.width = 0;
        contentHeight = 0;
        for (int column = 0, first = 0; column < columns; ++column)
        {
            int columnWidth = options.getStandardItemHeight(), columnHeight = 0;
            const int count = std::min (n - first, (n + columns - 1) / columns);
            for (int i = first; i < first + count; ++i)
            {
                columnWidth = std::max (columnWidth, sizes[(size_t) i].x);
                columnHeight += sizes[(size_t) i].y;
            }
            layout.width += std::min (maxWidth / std::max (1, columns - 2), columnWidth + 2 * border);
            contentHeight = std::max (contentHeight, columnHeight);
            first += count;
        }
    };
    for (int columns = 1;; ++columns)
    {
        measure (columns);
        if (layout.width > maxWidth)
        {
            measure (std::max (1, columns - 1));
            break;
        }
        if (layout.width > maxWidth / 2 || contentHeight < maxHeight || columns >= 7)
            break;
    }
    layout.height = std::min (contentHeight + 2 * border, maxHeight);
    layout.scrolls = contentHeight + 2 * border > maxHeight;
    return layout;
}

TEST_F (PresetRow, EveryFactoryMenuFitsALaptopScreenWithoutScrolling)
{
    // 1366 x 768, in both skins, with the window at the size that fits there: each menu and its
    // GLASS submenu opens whole, in columns.
    const juce::Rectangle<int> screen (0, 0, 1366, 768);
    const float scale = zelk::tornavel::editor::largestFittingScale (1.0f, { 1366, 768 - 100 });
    ASSERT_FLOAT_EQ (scale, 0.7f);
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        const std::pair<const char*, juce::PopupMenu> menus[] = {
            { "preset", buildPresetMenu ("INIT", 0, {}) },
            { "SOUND", buildHalfMenu (false, {}, {}, {}) },
            { "SEQUENCE", buildHalfMenu (true, {}, {}, {}) },
        };
        for (const auto& [name, menu] : menus)
        {
            std::vector<std::pair<juce::String, const juce::PopupMenu*>> levels { { name, &menu } };
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().subMenu != nullptr)
                    levels.emplace_back (juce::String (name) + " > " + it.getItem().text, it.getItem().subMenu.get());
            for (const auto& [levelName, level] : levels)
            {
                const auto layout = layOutLikeJuce (*level, look, screen, scale);
                EXPECT_FALSE (layout.scrolls) << levelName << " (skin " << skin << "): " << layout.columns << " columns " << layout.width << " x " << layout.height;
                EXPECT_LE ((float) layout.width * scale, (float) screen.getWidth()) << levelName << " (skin " << skin << ")";
            }
        }
    }
}

TEST_F (PresetRow, EveryFactoryMenuOpensWholeAtEverySizeTheViewMenuOffers)
{
    // A laptop's, a desktop's and a large screen, each at every size that fits it (with no frame
    // around the editor: the most the view menu ever offers), in both skins: each menu and its
    // submenus open whole, in columns, the preset menu broken into columns as its key does.
    const juce::Point<int> screens[] = { { 1366, 768 }, { 1920, 1080 }, { 2560, 1440 } };
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        for (const auto screenSize : screens)
        {
            const juce::Rectangle<int> screen (screenSize.x, screenSize.y);
            for (const float scale : kViewSizes)
            {
                if (! scaleFits (scale, screenSize))
                    continue;
                auto preset = buildPresetMenu ("INIT", 0, {});
                breakIntoColumnsToFit (preset, look, screen.getHeight(), scale);
                const std::pair<const char*, juce::PopupMenu> menus[] = {
                    { "preset", preset },
                    { "SOUND", buildHalfMenu (false, {}, {}, {}) },
                    { "SEQUENCE", buildHalfMenu (true, {}, {}, {}) },
                };
                for (const auto& [name, menu] : menus)
                {
                    std::vector<std::pair<juce::String, const juce::PopupMenu*>> levels { { name, &menu } };
                    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                        if (it.getItem().subMenu != nullptr)
                            levels.emplace_back (juce::String (name) + " > " + it.getItem().text, it.getItem().subMenu.get());
                    for (const auto& [levelName, level] : levels)
                    {
                        const auto layout = layOutLikeJuce (*level, look, screen, scale);
                        const auto where = levelName + " on " + juce::String (screen.getWidth()) + " x " + juce::String (screen.getHeight())
                                           + " at " + juce::String (juce::roundToInt (scale * 100.0f)) + " % (skin " + juce::String (skin) + "): "
                                           + juce::String (layout.columns) + " columns " + juce::String (layout.width) + " x " + juce::String (layout.height);
                        EXPECT_FALSE (layout.scrolls) << where;
                        EXPECT_LE ((float) layout.width * scale, (float) screen.getWidth()) << where;
                    }
                }
            }
        }
    }
}

TEST_F (PresetRow, APresetMenuThatFitsOneColumnIsLeftToJuceAndALongOneBreaksAfterItsRows)
{
    // The top level's items, and the indices of those that close a column.
    const auto breaksOf = [] (const juce::PopupMenu& menu) {
        std::vector<juce::PopupMenu::Item> top;
        std::vector<size_t> breaks;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (it.getItem().shouldBreakAfter)
                breaks.push_back (top.size());
            top.push_back (it.getItem());
        }
        return std::make_pair (top, breaks);
    };
    zelk::tornavel::LookAndFeel look;
    auto menu = buildPresetMenu ("INIT", 0, {});
    breakIntoColumnsToFit (menu, look, 1080, 1.15f);
    const auto [top, breaks] = breaksOf (menu);
    ASSERT_FALSE (breaks.empty()) << "on 1920 x 1080 at 115 % the preset menu takes columns";
    for (size_t i : breaks)
    {
        EXPECT_FALSE (top[i].isSectionHeader) << "a column ends on the heading " << top[i].text;
        EXPECT_LT (i + 1, top.size()) << "a break after the last item";
    }

    // Bad sizes leave the menu as it was; a screen that holds it in one column leaves it to JUCE.
    breakIntoColumnsToFit (menu, look, 1080, std::numeric_limits<float>::quiet_NaN());
    breakIntoColumnsToFit (menu, look, 0, 1.0f);
    EXPECT_EQ (breaksOf (menu).second, breaks);
    breakIntoColumnsToFit (menu, look, 100000, 1.0f);
    EXPECT_TRUE (breaksOf (menu).second.empty());
}

TEST_F (PresetRow, ARowIsTickedOnlyWhileItIsTheProgramAndKeepsItsName)
{
    const auto& rows = factoryPresets();
    const int row = 5;

    auto ticked = tickedItems (buildPresetMenu (rows[(size_t) row].name, row, {}));
    ASSERT_EQ (ticked.size(), 1u);
    EXPECT_EQ (ticked[0].id, row + 1);

    EXPECT_TRUE (tickedItems (buildPresetMenu ("Night", row, {})).empty()) << "saved under another name";
    EXPECT_TRUE (tickedItems (buildPresetMenu ("Night", 0, {})).empty()) << "a user preset";
    EXPECT_EQ (tickedItems (buildPresetMenu ("INIT", 0, {})).size(), 1u) << "a user file named like the first row";
}

TEST_F (PresetRow, UserPresetsAreListedSortedAfterTheGlassSubmenu)
{
    writePreset ("beta", 300.0f);
    writePreset ("Alpha", 400.0f);
    writePreset ("gamma", 500.0f);
    presetsFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");
    presetsFolder().getChildFile ("Kit.tornavelsound").replaceWithText ("a sound, not a preset");
    presetsFolder().getChildFile ("Folder.tornavel").createDirectory();

    const auto files = listUserFiles (presetsFolder(), kPresetExtension);
    ASSERT_EQ (files.size(), 3);
    EXPECT_EQ (files[0].getFileName(), "Alpha.tornavel");
    EXPECT_EQ (files[1].getFileName(), "beta.tornavel");
    EXPECT_EQ (files[2].getFileName(), "gamma.tornavel");

    const auto items = menuItems (buildPresetMenu ("INIT", 0, files));
    const auto* mine = findText (items, "MY PRESETS");
    ASSERT_NE (mine, nullptr);
    EXPECT_TRUE (mine->hasSubMenu);
    EXPECT_EQ (mine->depth, 0);
    for (int k = 0; k < 3; ++k)
    {
        const auto* item = findMenuItem (items, kFirstFileItem + k);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->text, files[k].getFileNameWithoutExtension());
        EXPECT_EQ (item->depth, 1);
    }

    EXPECT_TRUE (listUserFiles (presetsFolder().getChildFile ("missing"), kPresetExtension).isEmpty());
}

TEST_F (PresetRow, ChoosingAFactoryRowLoadsItAsOneStepAndReportsIt)
{
    const auto& rows = factoryPresets();
    const int row = 7;
    const auto status = handlePresetMenuResult (p, row + 1, {});
    EXPECT_EQ (p.getCurrentProgram(), row);
    EXPECT_EQ (p.currentHeld().presetName, rows[(size_t) row].name);
    EXPECT_EQ (status, "PRESET  |  " + rows[(size_t) row].name.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    EXPECT_TRUE (p.undoHistory().canUndo());

    EXPECT_TRUE (handlePresetMenuResult (p, 0, {}).isEmpty()) << "dismissed";
    EXPECT_EQ (p.getCurrentProgram(), row);
}

TEST_F (PresetRow, ChoosingAUserPresetLoadsItsValuesAndNameAndEndsTheRandomSeries)
{
    const auto file = writePreset ("Night", 1234.0f);
    ASSERT_TRUE (file.existsAsFile());
    p.setHeld ({ "ZAP", 4, "s", "q" });

    const auto files = listUserFiles (presetsFolder(), kPresetExtension);
    const auto status = handlePresetMenuResult (p, kFirstFileItem, files);

    EXPECT_EQ (status, "PRESET  |  NIGHT");
    EXPECT_EQ (p.currentHeld(), (ZelkTornavelProcessor::Held { "Night", 0, {}, {} }));
    EXPECT_NEAR (live (p, idx::edge), 1234.0f, 0.5f);
    EXPECT_FALSE (p.offersOriginal());
    EXPECT_EQ (undoStepLabel (p.undoHistory().getUndoDescription()), "PRESET  Night");

    // A broken file loads nothing and says nothing; an id past the list is ignored.
    file.replaceWithText ("<not xml");
    const auto before = p.currentHeld();
    EXPECT_TRUE (handlePresetMenuResult (p, kFirstFileItem, files).isEmpty());
    EXPECT_TRUE (handlePresetMenuResult (p, kFirstFileItem + 1, files).isEmpty());
    EXPECT_EQ (p.currentHeld(), before);
}

TEST_F (PresetRow, TheArrowsStepInThePresetMenusOrderRoundBothEnds)
{
    // The rows as the preset menu shows them: its sections in order (the GLASS submenu's after
    // the main menu's), each section's rows in row order.
    std::vector<int> shown;
    for (const auto& section : factorySections (buildPresetMenu ("INIT", 0, {})))
        for (int id : section.ids)
            shown.push_back (id - 1);
    ASSERT_EQ ((int) shown.size(), numRows());
    EXPECT_EQ (factoryMenuOrder(), shown);

    // Next walks the whole list in that order and comes back to INIT; previous goes back
    // over the wrap.
    const auto& rows = factoryPresets();
    p.loadFactoryPreset (shown.front());
    for (size_t k = 1; k <= shown.size(); ++k)
    {
        const auto status = stepFactoryPreset (p, 1);
        const int expected = shown[k % shown.size()];
        ASSERT_EQ (p.getCurrentProgram(), expected) << "step " << k;
        ASSERT_EQ (status, "PRESET  |  " + rows[(size_t) expected].name.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    }
    for (size_t k : { shown.size() - 1, shown.size() - 2, shown.size() - 3 })
    {
        stepFactoryPreset (p, -1);
        EXPECT_EQ (p.getCurrentProgram(), shown[k]);
    }

    // After a user preset (program 0, INIT's place): next is the menu's second row, previous its last.
    writePreset ("Night", 900.0f);
    const auto files = listUserFiles (presetsFolder(), kPresetExtension);
    handlePresetMenuResult (p, kFirstFileItem, files);
    stepFactoryPreset (p, 1);
    EXPECT_EQ (p.getCurrentProgram(), shown[1]);
    handlePresetMenuResult (p, kFirstFileItem, files);
    stepFactoryPreset (p, -1);
    EXPECT_EQ (p.getCurrentProgram(), shown.back());
}

TEST_F (PresetRow, TheHalfMenusListFactoryRowsFilesAndPresetsThenTheSaveItem)
{
    writePreset ("Night", 700.0f);
    sequencesFolder().createDirectory();
    sequencesFolder().getChildFile ("Walk.tornavelseq").replaceWithText ("<x/>");
    sequencesFolder().getChildFile ("Amble.tornavelseq").replaceWithText ("<x/>");

    const auto halfFiles = listUserFiles (sequencesFolder(), kSequenceExtension);
    const auto presetFiles = listUserFiles (presetsFolder(), kPresetExtension);
    const auto rowName = factoryPresets()[3].name;

    for (const bool sequence : { false, true })
    {
        const auto& myHalf = sequence ? halfFiles : juce::Array<juce::File>();
        const auto menu = buildHalfMenu (sequence, rowName, myHalf, presetFiles);
        const auto items = menuItems (menu);

        ASSERT_FALSE (items.empty());
        EXPECT_TRUE (items.front().isHeader);
        EXPECT_EQ (items.front().text, sequence ? "SEQUENCES" : "SOUNDS");
        EXPECT_TRUE (halfMenuExplanation (sequence).contains (sequence ? "THE SOUND STAYS" : "THE SEQUENCE STAYS"));

        const auto ticked = tickedItems (menu);
        ASSERT_EQ (ticked.size(), 1u);
        EXPECT_EQ (ticked[0].text, rowName);

        ASSERT_NE (findText (items, "GLASS  (QUILMERA'S)"), nullptr);
        EXPECT_EQ (findText (items, sequence ? "MY SEQUENCES" : "MY SOUNDS") != nullptr, sequence)
            << "a half with no files has no submenu";
        ASSERT_NE (findText (items, sequence ? "FROM MY PRESETS (THEIR SEQUENCE)" : "FROM MY PRESETS (THEIR SOUND)"), nullptr);

        if (sequence)
        {
            EXPECT_EQ (findMenuItem (items, kFirstFileItem)->text, "Amble");
            EXPECT_EQ (findMenuItem (items, kFirstFileItem + 1)->text, "Walk");
        }
        const auto* fromPreset = findMenuItem (items, kFirstFileItem + myHalf.size());
        ASSERT_NE (fromPreset, nullptr);
        EXPECT_EQ (fromPreset->text, "Night");

        // The save item is last, after a separator, under an id no other item uses.
        ASSERT_GE (items.size(), 2u);
        EXPECT_EQ (items.back().id, kSaveHalfItem);
        EXPECT_EQ (items.back().text, sequence ? "SAVE THIS SEQUENCE ..." : "SAVE THIS SOUND ...");
        EXPECT_TRUE (items[items.size() - 2].isSeparator);
        const auto ids = menuIds (menu);
        EXPECT_EQ (std::count (ids.begin(), ids.end(), kSaveHalfItem), 1);
        EXPECT_EQ (std::set<int> (ids.begin(), ids.end()).size(), ids.size());
    }
}

TEST_F (PresetRow, AHalfChoiceLoadsOnlyThatHalfUnderItsName)
{
    const auto& rows = factoryPresets();

    // The second factory row in the SOUND menu loads its sound like any other row.
    const auto status = handleHalfMenuResult (p, false, 2, {});
    EXPECT_EQ (p.currentHeld().soundName, rows[1].name);
    EXPECT_EQ (status, "SOUND  |  " + rows[1].name.toUpperCase() + "  |  THE SEQUENCE STAYS  |  UNDO BRINGS BACK WHAT YOU HAD");

    // A user preset's sequence through FROM MY PRESETS takes the preset file's name.
    writePreset ("Night", 700.0f);
    const auto presetFiles = listUserFiles (presetsFolder(), kPresetExtension);
    const auto seqStatus = handleHalfMenuResult (p, true, kFirstFileItem, presetFiles);
    EXPECT_EQ (p.currentHeld().sequenceName, "Night");
    EXPECT_EQ (seqStatus, "SEQUENCE  |  NIGHT  |  THE SOUND STAYS  |  UNDO BRINGS BACK WHAT YOU HAD");
    EXPECT_EQ (undoStepLabel (p.undoHistory().getUndoDescription()), "SEQUENCE  Night");

    // A broken file, a dismissed menu and an id past the lists load nothing and say nothing.
    presetFiles[0].replaceWithText ("not a preset at all");
    const auto before = p.currentHeld();
    for (const int result : { kFirstFileItem, kFirstFileItem + 1, 0, numRows() + 1 })
        EXPECT_TRUE (handleHalfMenuResult (p, true, result, presetFiles).isEmpty()) << result;
    EXPECT_EQ (p.currentHeld(), before);
}

TEST_F (PresetRow, SavingAPresetWritesTheFileAndOnlyThenTakesTheName)
{
    p.setHeld ({ "ZAP", 4, "s", "q" });
    const auto status = savePresetTo (p, presetsFolder().getChildFile ("Night"));
    EXPECT_EQ (status, "SAVED  |  NIGHT  |  MY PRESETS");
    EXPECT_TRUE (presetsFolder().getChildFile ("Night.tornavel").existsAsFile());
    EXPECT_EQ (p.currentHeld(), (ZelkTornavelProcessor::Held { "Night", 4, "s", "q" })) << "row and halves stay";

    // Another extension still gives a preset file.
    EXPECT_EQ (savePresetTo (p, presetsFolder().getChildFile ("Dawn.txt")), "SAVED  |  DAWN  |  MY PRESETS");
    EXPECT_TRUE (presetsFolder().getChildFile ("Dawn.tornavel").existsAsFile());
    EXPECT_FALSE (presetsFolder().getChildFile ("Dawn.txt").exists());

    // A cancelled chooser and a failed write report nothing and keep the name.
    const auto blocker = presetsFolder().getChildFile ("blocker");
    blocker.replaceWithText ("x");
    EXPECT_TRUE (savePresetTo (p, {}).isEmpty());
    EXPECT_TRUE (savePresetTo (p, blocker.getChildFile ("Inside")).isEmpty());
    EXPECT_EQ (p.currentHeld().presetName, "Dawn");
}

TEST_F (PresetRow, SavingAHalfWritesItsKindAndLeavesTheIdentity)
{
    p.setHeld ({ "Night", 0, {}, {} });
    // With no sequence name the chooser proposes the preset's name.
    EXPECT_EQ (p.proposedHalfFile (true), sequencesFolder().getChildFile ("Night.tornavelseq"));

    const auto status = saveHalfTo (p, p.proposedHalfFile (true), true);
    EXPECT_EQ (status, "SAVED  |  NIGHT  |  MY SEQUENCES");
    const auto xml = juce::parseXML (sequencesFolder().getChildFile ("Night.tornavelseq"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("holds"), "SEQUENCE");

    EXPECT_EQ (saveHalfTo (p, soundsFolder().getChildFile ("Grit.wav"), false), "SAVED  |  GRIT  |  MY SOUNDS");
    EXPECT_TRUE (soundsFolder().getChildFile ("Grit.tornavelsound").existsAsFile());
    EXPECT_EQ (p.currentHeld(), (ZelkTornavelProcessor::Held { "Night", 0, {}, {} }));

    // A preset name that is a path never leads the proposal out of its folder.
    p.setHeld ({ "../../escape/x", 0, {}, {} });
    EXPECT_EQ (p.proposedPresetFile().getParentDirectory(), presetsFolder());
    EXPECT_EQ (p.proposedHalfFile (false).getParentDirectory(), soundsFolder());
}

TEST_F (PresetRow, TheWindowsArrowKeysStepAndReport)
{
    if (auto file = openSettingsFile())
    {
        file->clear();
        file->saveIfNeeded();
    }
    std::unique_ptr<ZelkTornavelEditor> window (dynamic_cast<ZelkTornavelEditor*> (p.createEditorIfNeeded()));
    ASSERT_NE (window, nullptr);

    p.loadFactoryPreset (0);
    window->control<ZelkTornavelEditor::Control::nextPresetButton>().onClick();
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_EQ (window->getStatusText(),
               "PRESET  |  " + factoryPresets()[1].name.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    window->control<ZelkTornavelEditor::Control::prevPresetButton>().onClick();
    window->control<ZelkTornavelEditor::Control::prevPresetButton>().onClick();
    EXPECT_EQ (p.getCurrentProgram(), numRows() - 1);

    for (auto* key : std::initializer_list<juce::Button*> { &window->control<ZelkTornavelEditor::Control::presetButton>(), &window->control<ZelkTornavelEditor::Control::saveButton>(),
                                                            &window->control<ZelkTornavelEditor::Control::soundButton>(), &window->control<ZelkTornavelEditor::Control::sequenceButton>() })
        EXPECT_TRUE (key->onClick != nullptr) << key->getButtonText();
    window.reset();
}
