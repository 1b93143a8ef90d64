// The host side of a VST3 module that our own hosts share (the host tests and the instruction
// count): the host application, a state stream in memory, interface look-ups, and taking an
// instance and its module apart as hosts do. Needs the VST3 SDK's headers on the include path.
#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace zelk::test
{
// The application a module asks its host for; `name` is what the module reads back.
class Vst3HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    explicit Vst3HostApplication (const char16_t* nameIn) : name (nameIn) {}

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 out) override
    {
        size_t length = 0;
        while (name[length] != 0 && length + 1 < 128)
            ++length;
        std::memcpy (out, name, length * sizeof (char16_t));
        out[length] = 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (iidEqual (interfaceId, Steinberg::Vst::IHostApplication::iid) || iidEqual (interfaceId, Steinberg::FUnknown::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    const char16_t* name;
};

// A host's state stream in memory: what a module writes, or a saved session it reads back.
class Vst3MemoryStream : public Steinberg::IBStream
{
public:
    Vst3MemoryStream() = default;
    Vst3MemoryStream (const void* data, size_t size)
        : bytes (static_cast<const Steinberg::uint8*> (data), static_cast<const Steinberg::uint8*> (data) + size)
    {
    }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto n = (Steinberg::int32) std::min<Steinberg::int64> (numBytes, (Steinberg::int64) bytes.size() - position);
        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += std::max<Steinberg::int32> (n, 0);
        if (numBytesRead != nullptr)
            *numBytesRead = std::max<Steinberg::int32> (n, 0);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        const auto* from = static_cast<const Steinberg::uint8*> (buffer);
        bytes.resize ((size_t) std::max<Steinberg::int64> ((Steinberg::int64) bytes.size(), position + numBytes));
        std::memcpy (bytes.data() + position, from, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto size = (Steinberg::int64) bytes.size();
        const Steinberg::int64 base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : size);
        position = std::clamp<Steinberg::int64> (base + pos, 0, size);
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<Steinberg::uint8> bytes;
    Steinberg::int64 position = 0;
};

template <typename Interface>
Interface* queryFrom (Steinberg::FUnknown* object, const Steinberg::TUID interfaceId)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (interfaceId, &result) == Steinberg::kResultOk ? static_cast<Interface*> (result) : nullptr;
}

// The parts of one instance of a module, as a host holds them.
struct Vst3InstanceParts
{
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::Vst::IAudioProcessor* audioProcessor = nullptr;

    // Taken apart as hosts do it: processing stops, the two halves part, then each goes.
    // Every part is null afterwards.
    void takeApart()
    {
        if (audioProcessor != nullptr)
        {
            audioProcessor->setProcessing (false);
            component->setActive (false);
            audioProcessor->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (Steinberg::FUnknown* point : { static_cast<Steinberg::FUnknown*> (componentPoint), static_cast<Steinberg::FUnknown*> (controllerPoint) })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        *this = {};
    }
};

// A loaded module let go as hosts do: its factory released, then the module left and unloaded.
// Either may be null.
inline void releaseVst3Module (Steinberg::IPluginFactory* factory, void* module)
{
    if (factory != nullptr)
        factory->release();
    if (module != nullptr)
    {
        if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
            exit();
        dlclose (module);
    }
}
} // namespace zelk::test
