// The pad panel's TEMPLATES menu and its name dialog: apply a built-in or a user template,
// delete one of the user's, or save the pad as a new one. The user list is read from the
// engine's template file each time the menu opens, and read again before a save or a delete
// changes it, so an edit of the file made meanwhile is kept.
#include "ui/views/PadPanel.h"

namespace zelk::pad
{
namespace
{
// Each menu id is the start of its list's range plus the index in that list: 1 to 999 are
// built-ins, 1000 to 1999 the user's, 2000 to 2999 deletions, and 3000 is the save item. The
// handler tests the ranges in rising order, so they must stay ascending and must not overlap.
constexpr int kFirstBuiltIn = 1, kFirstUser = 1000, kFirstDelete = 2000, kSaveItem = 3000;
constexpr int kMaxListed = 999; // ids leave room for this many of each list

// Works on its own copy and drops each entry whose name matches exactly, case included, so
// duplicates go together. A name that isn't in the list leaves it as it was.
PadTemplateList withoutName (PadTemplateList list, const juce::String& name)
{
    list.erase (std::remove_if (list.begin(), list.end(), [&] (const PadTemplate& t) { return t.name == name; }), list.end());
    return list;
}
} // namespace

juce::PopupMenu Panel::buildTemplatesMenu (const PadTemplateList& userTemplates) const
{
    const auto current = engine.templateName();
    juce::PopupMenu menu;
    menu.addSectionHeader ("PAD TEMPLATES");

    const int builtIns = juce::jmin ((int) engine.builtInTemplates().size(), kMaxListed);
    for (int i = 0; i < builtIns; ++i)
    {
        const auto& t = engine.builtInTemplates()[(size_t) i];
        menu.addItem (kFirstBuiltIn + i, t.name + (t.corners ? "   (CORNERS)" : ""), true, t.name == current);
    }

    // The user range starts at index 0 on id 1000, so 1000 entries fit (1000 to 1999). The
    // built-in range starts at id 1 and has room for one fewer.
    const int users = juce::jmin ((int) userTemplates.size(), kMaxListed + 1);
    if (users > 0)
    {
        menu.addSectionHeader ("YOURS");
        juce::PopupMenu deletions;
        for (int j = 0; j < users; ++j)
        {
            const auto& t = userTemplates[(size_t) j];
            menu.addItem (kFirstUser + j, t.name, true, t.name == current);
            deletions.addItem (kFirstDelete + j, t.name);
        }
        menu.addSubMenu ("DELETE ONE OF YOURS", deletions);
    }

    menu.addSeparator();
    menu.addItem (kSaveItem, "SAVE THIS PAD AS A TEMPLATE...");
    return menu;
}

// The list passed in must be the one the menu was built from, because an id is just an index into
// it: result 1002 applies entry 2, and 2002 deletes by the name of entry 2.
void Panel::handleTemplatesChoice (int result, const PadTemplateList& userTemplatesWhenOpened)
{
    // A menu dismissed without a choice gives 0, which changes nothing and needs no refresh.
    if (result <= 0)
        return;

    const auto apply = [this] (const PadTemplate& t) {
        engine.applyTemplate (t, true);
        status ("PAD  |  " + engine.templateName());
    };

    if (result < kFirstUser)
    {
        if (juce::isPositiveAndBelow (result - kFirstBuiltIn, (int) engine.builtInTemplates().size()))
            apply (engine.builtInTemplates()[(size_t) (result - kFirstBuiltIn)]);
    }
    else if (result < kFirstDelete)
    {
        if (juce::isPositiveAndBelow (result - kFirstUser, (int) userTemplatesWhenOpened.size()))
            apply (userTemplatesWhenOpened[(size_t) (result - kFirstUser)]);
    }
    else if (result < kSaveItem)
    {
        if (juce::isPositiveAndBelow (result - kFirstDelete, (int) userTemplatesWhenOpened.size()))
        {
            // The index finds the name in the list as the menu showed it, and the removal then
            // goes by name in a freshly loaded list. Entries that moved in the file meanwhile
            // therefore can't make the wrong one disappear.
            const auto& name = userTemplatesWhenOpened[(size_t) (result - kFirstDelete)].name;
            const bool written = saveUserTemplates (engine, withoutName (loadUserTemplates (engine), name));
            status (written ? "PAD  |  TEMPLATE DELETED" : "PAD  |  TEMPLATE NOT DELETED");
        }
    }
    else
    {
        // This returns while the dialog is still open, so the refresh below runs before a name is
        // typed. handleTemplateName does its own refresh after saving.
        askTemplateName();
    }
    refresh();
}

void Panel::showTemplates()
{
    // The menu answers later, when the panel may be gone, so the callback holds a safe pointer. It
    // also holds its own copy of the list, which keeps the ids matched to their entries.
    juce::Component::SafePointer<Panel> safe (this);
    auto userTemplates = loadUserTemplates (engine);
    buildTemplatesMenu (userTemplates)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&templatesButton),
                        [safe, userTemplates] (int result) {
                            if (safe != nullptr)
                                safe->handleTemplatesChoice (result, userTemplates);
                        });
}

//==============================================================================
std::unique_ptr<juce::AlertWindow> Panel::makeTemplateNameDialog()
{
    auto dialog = std::make_unique<juce::AlertWindow> ("SAVE THE PAD", "A name for this pad template",
                                                       juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", "MY PAD");
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

void Panel::askTemplateName()
{
    juce::Component::SafePointer<Panel> safe (this);
    auto* dialog = makeTemplateNameDialog().release();
    // The window deletes itself once the callback has run.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe, dialog] (int result) {
                                 const auto typed = dialog->getTextEditorContents ("name");
                                 if (safe != nullptr)
                                     safe->handleTemplateName (result, typed);
                             }),
                             true);
}

void Panel::handleTemplateName (int result, const juce::String& typed)
{
    // "  my pad " is stored as "MY PAD". Blanks alone trim to nothing and save nothing, just as
    // CANCEL does.
    const auto name = typed.trim().toUpperCase();
    if (result != 1 || name.isEmpty())
        return;

    PadTemplate t;
    t.name = name;
    t.corners = engine.isCorners();
    const auto pad = engine.padTree();
    // Both the "t" and the "c" set of four are stored whichever mode is on, so the template also
    // keeps the set that isn't in use.
    for (int slot = 0; slot < 4; ++slot)
    {
        t.t[slot] = pad.getProperty ("t" + juce::String (slot)).toString();
        t.c[slot] = pad.getProperty ("c" + juce::String (slot)).toString();
        t.d[slot] = engine.direction (slot);
    }

    // Taking the name out first makes a save under an existing name replace that template, and the
    // new one goes to the end of the list.
    auto list = withoutName (loadUserTemplates (engine), name);
    list.push_back (t);
    if (saveUserTemplates (engine, list))
    {
        // The pad takes the new name only after the file is written. A failed write leaves this
        // property alone and is reported in the status.
        engine.setPadProperty ("template", name);
        status ("PAD  |  SAVED AS " + name);
    }
    else
    {
        status ("PAD  |  TEMPLATE NOT SAVED  |  " + name);
    }
    refresh();
}
} // namespace zelk::pad
