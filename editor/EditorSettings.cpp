#include "editor/EditorSettings.h"

#include "editor/EditorLayout.h"
#include "model/NumberText.h"
#include "model/OutsideXml.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace zelk::tornavel::editor
{
juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZELK TORNAVEL";
    options.filenameSuffix = "settings";
    options.folderName = "Ombrix";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

namespace
{
juce::File configFolder()
{
    // The base directory specification: only an absolute path counts.
    const char* fromEnvironment = std::getenv ("XDG_CONFIG_HOME");
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/')
        return juce::File (juce::String (juce::CharPointer_UTF8 (fromEnvironment)));
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}

// Moves a file from the earlier place once; a file already at the new place wins.
void moveEarlierFile (const juce::File& from, const juce::File& to)
{
    if (to.exists() || ! from.existsAsFile() || ! to.getParentDirectory().createDirectory())
        return;
    if (! from.moveFileTo (to) && from.copyFileTo (to))
        from.deleteFile(); // another file system: copied, then removed
    const auto earlierFolder = from.getParentDirectory();
    if (earlierFolder.isDirectory() && earlierFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        earlierFolder.deleteFile(); // the folder the earlier versions made, now empty
}
} // namespace

juce::File settingsFile()
{
    const auto options = settingsFileOptions();
    return configFolder().getChildFile (options.folderName)
                         .getChildFile (options.applicationName + "." + options.filenameSuffix);
}

juce::File earlierSettingsFile()
{
    return settingsFileOptions().getDefaultFile(); // ~/Ombrix/ZELK TORNAVEL.settings on Linux
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile()
{
    const auto file = settingsFile();
    moveEarlierFile (earlierSettingsFile(), file);
    if (readySettingsFile (file))
        return std::make_unique<juce::PropertiesFile> (file, settingsFileOptions());

    // A file that could not be made safe to open is left alone, and the window keeps its
    // settings for this session only.
    auto options = settingsFileOptions();
    options.doNotSave = true;
    return std::make_unique<juce::PropertiesFile> (juce::File(), options);
}

WindowSettings readWindowSettings (const juce::PropertiesFile* file)
{
    WindowSettings s;
    if (file == nullptr)
        return s;

    // The file sits in the musician's folder: its numbers are read as outside numbers.
    const auto valueOf = [file] (const char* key) { return juce::var (file->getValue (key)); };
    s.skin = intOf (valueOf ("skin"), 1, 0, 1) == 0 ? 0 : 1;

    const auto scale = numberOf (valueOf ("scale"));
    s.scale = scale.has_value() ? (float) juce::jlimit ((double) kMinScale, (double) kMaxScale, *scale) : 1.0f;

    const int storedRate = intOf (valueOf ("animaRate"), 0, 0, 2);
    s.animaRate = storedRate;
    s.descifre = storedRate >= 2 ? false : boolOf (valueOf ("descifre"), true);
    return s;
}

juce::Point<int> windowSizeForScale (float scale)
{
    const float s = std::isfinite (scale) ? juce::jlimit (kMinScale, kMaxScale, scale) : 1.0f;
    return { (int) std::lround (kDesignWidth * s), (int) std::lround (kDesignHeight * s) };
}

bool scaleFits (float scale, juce::Point<int> room)
{
    if (room.x <= 0 || room.y <= 0)
        return true;
    const auto size = windowSizeForScale (scale);
    return size.x <= room.x && size.y <= room.y;
}

float largestFittingScale (float wanted, juce::Point<int> room)
{
    const float s = std::isfinite (wanted) ? juce::jlimit (kMinScale, kMaxScale, wanted) : 1.0f;
    if (scaleFits (s, room))
        return s;
    for (auto size = std::rbegin (kViewSizes); size != std::rend (kViewSizes); ++size)
        if (*size < s && scaleFits (*size, room))
            return *size;
    return kViewSizes[0];
}
} // namespace zelk::tornavel::editor
