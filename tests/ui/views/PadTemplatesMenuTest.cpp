/*
 * Drives the panel's template menu from start to finish: the tests build the popup from the stored
 * user templates, pass item ids and typed names to the panel's handlers, and read the outcome from
 * the engine, the status texts and the template file. An id carries its meaning in its range:
 * built-ins count from 1, 1000 plus an index applies a user template, 2000 plus an index deletes
 * it, and 3000 saves. The index points into the list the menu was built from, so a handler needs
 * that same list along with the id.
 */
#include "PadPanelRig.h"

using namespace zelk::test;

namespace
{
zelk::pad::PadTemplateList userList (PanelRig& rig) { return zelk::pad::loadUserTemplates (rig.engine); }

TEST (PadTemplatesMenu, BuiltInsOnlyWithoutAUserFile)
{
    PanelRig rig;
    const auto items = menuItems (rig.panel->buildTemplatesMenu (userList (rig)));
    // One title, twelve built-ins, then a separator and the save item: 15 entries, so the
    // separator is at 13 and the save item at 14.
    ASSERT_EQ (items.size(), 1u + 12u + 2u);
    EXPECT_EQ (items[0].text, "PAD TEMPLATES");
    EXPECT_EQ (items[1].id, 1);
    EXPECT_EQ (items[1].text, "THE EDGE");
    EXPECT_TRUE (items[1].isTicked);
    EXPECT_EQ (items[9].text, "WHITE HOT   (CORNERS)");
    EXPECT_FALSE (items[9].isTicked);
    EXPECT_TRUE (items[13].isSeparator);
    EXPECT_EQ (items[14].id, 3000);
    EXPECT_EQ (items[14].text, "SAVE THIS PAD AS A TEMPLATE...");
}

TEST (PadTemplatesMenu, RoundTripThroughTheHandlers)
{
    PanelRig rig;
    auto& p = *rig.panel;

    // Save this pad under a name typed in small letters.
    rig.applyNamed ("CHIPPED");
    rig.engine.setPadProperty ("d1", true);
    // The first argument is the dialog's result, 1 for confirmed and 0 for cancelled. The name is
    // trimmed and put in capitals before it is stored.
    p.handleTemplateName (1, "  my pad ");
    EXPECT_EQ (rig.statuses.joinIntoString ("\n"), "PAD  |  SAVED AS MY PAD");
    EXPECT_EQ (rig.engine.templateName(), "MY PAD");
    auto list = userList (rig);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].name, "MY PAD");
    EXPECT_TRUE (list[0].corners);
    EXPECT_EQ (list[0].c[0], "crush");
    EXPECT_TRUE (list[0].d[1]);
    EXPECT_TRUE (list[0].d[2]);

    // The menu lists it under YOURS, ticked, with its delete item.
    const auto items = menuItems (p.buildTemplatesMenu (list));
    const auto* mine = findMenuItem (items, 1000);
    ASSERT_NE (mine, nullptr);
    EXPECT_EQ (mine->text, "MY PAD");
    EXPECT_TRUE (mine->isTicked);
    ASSERT_NE (findMenuItem (items, 2000), nullptr);
    EXPECT_EQ (findMenuItem (items, 2000)->depth, 1);

    // Apply another, then it again from the copy the menu was opened with.
    p.handleTemplatesChoice (5, list);
    EXPECT_EQ (rig.engine.templateName(), "THE PEDAL");
    EXPECT_FALSE (rig.engine.isCorners());
    p.handleTemplatesChoice (1000, list);
    EXPECT_EQ (rig.engine.templateName(), "MY PAD");
    EXPECT_TRUE (rig.engine.isCorners());
    EXPECT_TRUE (rig.engine.direction (1));
    EXPECT_EQ (rig.statuses[rig.statuses.size() - 1], "PAD  |  MY PAD");
    EXPECT_TRUE (rig.processor.undoHistory().canUndo()) << "applied through the undo manager";

    // Delete it: the file keeps an empty root and the menu loses its YOURS section.
    p.handleTemplatesChoice (2000, list);
    EXPECT_EQ (rig.statuses[rig.statuses.size() - 1], "PAD  |  TEMPLATE DELETED");
    EXPECT_TRUE (userList (rig).empty());
    EXPECT_TRUE (rig.engine.templatesFile().loadFileAsString().contains ("<PADTEMPLATES/>"));
    for (const auto& item : menuItems (p.buildTemplatesMenu (userList (rig))))
        EXPECT_NE (item.text, "YOURS");
}

TEST (PadTemplatesMenu, SavingUnderAnExistingNameReplacesItAtTheEnd)
{
    PanelRig rig;
    auto& p = *rig.panel;
    p.handleTemplateName (1, "ONE");
    rig.applyNamed ("THE MOUTH");
    p.handleTemplateName (1, "TWO");
    // Matches "ONE" once capitalised. The old entry is taken out and the new one appended, which
    // leaves the order TWO, ONE.
    p.handleTemplateName (1, "one");

    const auto list = userList (rig);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "TWO");
    EXPECT_EQ (list[1].name, "ONE");
    EXPECT_EQ (list[1].t[0], "voiceSize") << "the new one replaced the old";
}

TEST (PadTemplatesMenu, CancelEmptyNamesAndDismissalsChangeNothing)
{
    PanelRig rig;
    auto& p = *rig.panel;
    // Three ways to back out: a cancelled dialog that still holds a name, a confirmed name that
    // trims to nothing, and a menu closed without a choice (id 0).
    p.handleTemplateName (0, "KEPT OUT");
    p.handleTemplateName (1, "   ");
    p.handleTemplatesChoice (0, {});
    EXPECT_FALSE (rig.engine.templatesFile().exists());
    EXPECT_TRUE (rig.statuses.isEmpty());
}

TEST (PadTemplatesMenu, DeletingRemovesEveryTemplateOfThatName)
{
    PanelRig rig;
    zelk::pad::PadTemplate a, b, c;
    a.name = "TWIN";
    b.name = "OTHER";
    c.name = "TWIN";
    // Written straight to the file, because saving twice through the handler replaces the first
    // entry and cannot produce twins.
    ASSERT_TRUE (zelk::pad::saveUserTemplates (rig.engine, { a, b, c }));
    const auto opened = userList (rig);
    // 2002 is index 2, the second TWIN. Deletion goes by name, so the entry at index 0 leaves with
    // it.
    rig.panel->handleTemplatesChoice (2002, opened);
    const auto left = userList (rig);
    ASSERT_EQ (left.size(), 1u);
    EXPECT_EQ (left[0].name, "OTHER");
}

TEST (PadTemplatesMenu, AFailedWriteIsNotReportedAsSaved)
{
    PanelRig rig;
    // A plain file takes the place where the template file's folder would have to be, so the write
    // below it must fail.
    const auto blocker = rig.engine.templatesFile().getParentDirectory().getSiblingFile ("not-a-folder");
    blocker.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    zelk::pad::EngineTestAccess::setTemplatesFile (rig.engine, blocker.getChildFile ("Pad Templates.xml"));

    rig.panel->handleTemplateName (1, "LOST");
    EXPECT_EQ (rig.statuses.joinIntoString ("\n"), "PAD  |  TEMPLATE NOT SAVED  |  LOST");
    EXPECT_EQ (rig.engine.templateName(), "THE EDGE") << "the pad does not claim a name it could not save";
}
} // namespace
