#include "editor/EditorSettings.h"

#include "editor/EditorLayout.h"

#include <cmath>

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

std::unique_ptr<juce::PropertiesFile> openSettingsFile()
{
    return std::make_unique<juce::PropertiesFile> (settingsFileOptions());
}

WindowSettings readWindowSettings (const juce::PropertiesFile* file)
{
    WindowSettings s;
    if (file == nullptr)
        return s;

    s.skin = file->getIntValue ("skin", 1) == 0 ? 0 : 1;

    const auto scale = (float) file->getDoubleValue ("scale", 1.0);
    s.scale = std::isfinite (scale) ? juce::jlimit (kMinScale, kMaxScale, scale) : 1.0f;

    const int storedRate = file->getIntValue ("animaRate", 0);
    s.animaRate = juce::jlimit (0, 2, storedRate);
    s.descifre = storedRate >= 2 ? false : file->getBoolValue ("descifre", true);
    return s;
}

juce::Point<int> windowSizeForScale (float scale)
{
    const float s = std::isfinite (scale) ? juce::jlimit (kMinScale, kMaxScale, scale) : 1.0f;
    return { (int) std::lround (kDesignWidth * s), (int) std::lround (kDesignHeight * s) };
}
} // namespace zelk::tornavel::editor
