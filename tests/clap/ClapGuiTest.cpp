// The editor embedded in a host's X11 window, run by the host's own main loop. Needs an X
// server: ctest runs it under a virtual display (xvfb-run) when one is available.
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if ZELK_HAVE_X11
    #include "tests/support/HostWindow.h"
#endif

using namespace clap_test;

#if ZELK_HAVE_X11
namespace
{
// The editor made at 100 %, hung under the host's window and shown, then the host's loop run
// for `settleMs`.
void openEditor (TestHost& host, Plugin& p, Window parent, int settleMs)
{
    ASSERT_TRUE (p.gui->create (p.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE (p.gui->set_scale (p.plugin, 1.0));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE (p.gui->set_parent (p.plugin, &window));
    ASSERT_TRUE (p.gui->show (p.plugin));
    host.pumpFor (p.plugin, settleMs);
}

// Hidden and destroyed as a host closes it, then the host's loop run for `settleMs`.
void closeEditor (TestHost& host, Plugin& p, int settleMs)
{
    EXPECT_TRUE (p.gui->hide (p.plugin));
    p.gui->destroy (p.plugin);
    host.pumpFor (p.plugin, settleMs);
}

void expectTheThreadRulesKept (TestHost& host)
{
    for (const auto& v : host.violations())
        ADD_FAILURE() << "thread rule broken: " << v;
}
} // namespace
#endif

TEST (ClapGui, EmbedsTheEditorInTheHostsWindowAndFollowsItsScale)
{
#if ! ZELK_HAVE_X11
    GTEST_SKIP() << "built without X11";
#else
    zelk::test::HostWindow hostWindow (1400, 1200);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";
    Display* display = hostWindow.display;
    const Window parent = hostWindow.window;

    {
        TestHost host;
        Plugin p (host);
        ASSERT_TRUE (p.valid());
        const size_t descriptorsBefore = host.descriptors.size();

        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (p.gui->get_preferred_api (p.plugin, &api, &floating));
        EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE (floating);
        EXPECT_TRUE (p.gui->is_api_supported (p.plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (p.gui->is_api_supported (p.plugin, CLAP_WINDOW_API_X11, true));
        EXPECT_FALSE (p.gui->is_api_supported (p.plugin, CLAP_WINDOW_API_WAYLAND, false));
        EXPECT_FALSE (p.gui->create (p.plugin, CLAP_WINDOW_API_X11, true));

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (round);
            ASSERT_TRUE (p.gui->create (p.plugin, CLAP_WINDOW_API_X11, false));
            EXPECT_TRUE (p.gui->set_scale (p.plugin, 1.0));

            uint32_t width = 0, height = 0;
            ASSERT_TRUE (p.gui->get_size (p.plugin, &width, &height));
            EXPECT_GT (width, 100u);
            EXPECT_GT (height, 100u);

            clap_window_t window {};
            window.api = CLAP_WINDOW_API_X11;
            window.x11 = parent;
            ASSERT_TRUE (p.gui->set_parent (p.plugin, &window));
            ASSERT_TRUE (p.gui->show (p.plugin));
            host.pumpFor (p.plugin, 300);

            // The editor's window hangs under ours, and the X display joined the host's loop.
            Window root = 0, above = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            XQueryTree (display, parent, &root, &above, &children, &count);
            EXPECT_GE (count, 1u);
            if (children != nullptr)
                XFree (children);
            EXPECT_GT (host.descriptors.size(), descriptorsBefore);

            // Twice the scale, twice the pixels.
            ASSERT_TRUE (p.gui->set_scale (p.plugin, 2.0));
            uint32_t scaledWidth = 0, scaledHeight = 0;
            ASSERT_TRUE (p.gui->get_size (p.plugin, &scaledWidth, &scaledHeight));
            EXPECT_NEAR ((double) scaledWidth, 2.0 * width, 2.0);
            EXPECT_NEAR ((double) scaledHeight, 2.0 * height, 2.0);
            host.pumpFor (p.plugin, 100);

            clap_gui_resize_hints_t hints {};
            EXPECT_TRUE (p.gui->get_resize_hints (p.plugin, &hints));
            EXPECT_EQ (hints.can_resize_horizontally, p.gui->can_resize (p.plugin));

            closeEditor (host, p, 50);
        }

        EXPECT_FALSE (p.gui->get_size (p.plugin, nullptr, nullptr));
        expectTheThreadRulesKept (host);
    }
#endif
}

// A user opens and closes the window many times while the song plays and the host automates:
// each time the editor is built, sized to every size of its view menu, and torn down.
TEST (ClapGui, OpensResizesAndClosesTwentyTimesWhileAudioRuns)
{
#if ! ZELK_HAVE_X11
    GTEST_SKIP() << "built without X11";
#else
    zelk::test::HostWindow hostWindow (1800, 1600);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";
    const Window parent = hostWindow.window;

    {
        TestHost host;
        Plugin p (host);
        ASSERT_TRUE (p.valid());
        const auto infos = p.parameterInfos();
        ASSERT_TRUE (p.activate (48000.0, 1, 256));

        std::atomic<bool> playing { true };
        std::atomic<int> blocks { 0 };
        std::thread audioThread ([&] {
            uint32_t seed = 1;
            while (playing)
            {
                AudioBlock audio (2, 256);
                audio.fillTestSignal (seed);
                EventList events;
                const auto& info = infos[seed % infos.size()];
                events.param (seed % 256, info.id, info.min_value + (info.max_value - info.min_value) * ((seed * 7919) % 1000) / 1000.0);
                p.process (audio, &events);
                if (! audio.outputIsFinite())
                    ADD_FAILURE() << "block " << blocks.load();
                ++blocks;
                ++seed;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

        const double sizes[] = { 0.7, 0.85, 1.0, 1.15, 1.3, 1.5, 1.75 };
        for (int round = 0; round < 20; ++round)
        {
            SCOPED_TRACE (round);
            ASSERT_NO_FATAL_FAILURE (openEditor (host, p, parent, 40));

            for (double size : sizes)
            {
                uint32_t width = (uint32_t) std::lround (1000.0 * size), height = (uint32_t) std::lround (864.0 * size);
                ASSERT_TRUE (p.gui->adjust_size (p.plugin, &width, &height));
                ASSERT_TRUE (p.gui->set_size (p.plugin, width, height)) << size;
                host.pumpFor (p.plugin, 15);
                uint32_t shownWidth = 0, shownHeight = 0;
                ASSERT_TRUE (p.gui->get_size (p.plugin, &shownWidth, &shownHeight));
                // A size the screen has no room for gives way to a smaller one of the same shape.
                if (hostWindow.roomFor ((int) std::lround (1000.0 * size), (int) std::lround (864.0 * size)))
                    EXPECT_NEAR ((double) shownWidth, 1000.0 * size, 2.0) << size;
                else
                    EXPECT_LE ((double) shownWidth, 1000.0 * size + 2.0) << size;
                EXPECT_NEAR ((double) shownHeight / (double) shownWidth, 0.864, 0.005) << size;
            }

            closeEditor (host, p, 10);
        }

        playing = false;
        audioThread.join();
        EXPECT_GT (blocks.load(), 20);
        p.deactivate();
        expectTheThreadRulesKept (host);
    }
#endif
}

// A host that sizes its window freely, off the editor's ratio: the editor shows all of its
// surface, scaled to fit, centred on its background, at every size it is given.
TEST (ClapGui, ShowsTheWholeSurfaceInWindowsOfAnyShape)
{
#if ! ZELK_HAVE_X11
    GTEST_SKIP() << "built without X11";
#else
    zelk::test::HostWindow hostWindow (1600, 1300);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";
    {
        TestHost host;
        Plugin p (host);
        ASSERT_TRUE (p.valid());
        ASSERT_NO_FATAL_FAILURE (openEditor (host, p, hostWindow.window, 100));

        // Wide, tall and small; on a smaller screen the same shapes, smaller.
        const int shapes[][2] = { { 1500, 966 }, { 1000, 1200 }, { 640, 480 } };
        for (const auto& shape : shapes)
        {
            const auto size = hostWindow.onScreen (shape[0], shape[1]);
            SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.height));
            ASSERT_TRUE (p.gui->set_size (p.plugin, (uint32_t) size.width, (uint32_t) size.height));
            host.pumpFor (p.plugin, 400);
            uint32_t width = 0, height = 0;
            ASSERT_TRUE (p.gui->get_size (p.plugin, &width, &height));
            EXPECT_EQ (width, (uint32_t) size.width);
            EXPECT_EQ (height, (uint32_t) size.height);

            const auto picture = hostWindow.grab (hostWindow.pluginWindow());
            ASSERT_EQ (picture.width, size.width);
            ASSERT_EQ (picture.height, size.height);
            EXPECT_EQ (zelk::test::wholeSurfaceProblem (picture), "");
        }

        closeEditor (host, p, 50);
        expectTheThreadRulesKept (host);
    }
#endif
}

// A user turns a knob with the wheel in the embedded window and takes it back with Ctrl+Z, then
// forward with Ctrl+Shift+Z and Ctrl+Y: the wheel and the keys go through the X server (xdotool),
// to the plug-in's window under the pointer, run by the host's own loop.
TEST (ClapGui, TheUndoKeysReachTheEmbeddedEditorFromTheXServer)
{
#if ! ZELK_HAVE_X11
    GTEST_SKIP() << "built without X11";
#else
    zelk::test::HostWindow hostWindow (1200, 1000);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";

    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    clap_id edge = CLAP_INVALID_ID;
    for (const auto& info : p.parameterInfos())
        if (std::strcmp (info.name, "EDGE") == 0)
            edge = info.id;
    ASSERT_NE (edge, CLAP_INVALID_ID);

    ASSERT_NO_FATAL_FAILURE (openEditor (host, p, hostWindow.window, 500));

    // The host's window lies at the screen's top left, the editor at its own, at 100 %: the EDGE
    // knob's centre is its place on the design surface, (146, 370) and 46 wide.
    auto xdotool = [&host, &p] (const char* arguments) {
        const auto command = std::string ("xdotool ") + arguments;
        EXPECT_EQ (std::system (command.c_str()), 0) << command;
        host.pumpFor (p.plugin, 400);
    };
    const double before = p.value (edge);
    xdotool ("mousemove --sync 169 393");
    xdotool ("click 4");
    const double turned = p.value (edge);
    ASSERT_NE (turned, before) << "the wheel turned EDGE";

    xdotool ("key ctrl+z");
    EXPECT_EQ (p.value (edge), before);
    xdotool ("key ctrl+shift+z");
    EXPECT_EQ (p.value (edge), turned);
    xdotool ("key ctrl+z");
    EXPECT_EQ (p.value (edge), before);
    xdotool ("key ctrl+y");
    EXPECT_EQ (p.value (edge), turned);

    closeEditor (host, p, 50);
    expectTheThreadRulesKept (host);
#endif
}

// A host that takes values only while it processes and never calls on_main_thread, its transport
// stopped after a block: a knob turned with the wheel and the next preset clicked in the
// embedded window, through the X server, reach it as a dirty mark, the preset with the values
// rescan. Opening and closing the window mark nothing.
TEST (ClapGui, AStoppedHostThatNeverCallsBackHearsOfTheWindowsEdits)
{
#if ! ZELK_HAVE_X11
    GTEST_SKIP() << "built without X11";
#else
    zelk::test::HostWindow hostWindow (1200, 1000);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";

    TestHost host;
    host.answersCallbacks = false;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    clap_id edge = CLAP_INVALID_ID;
    for (const auto& info : p.parameterInfos())
        if (std::strcmp (info.name, "EDGE") == 0)
            edge = info.id;
    ASSERT_NE (edge, CLAP_INVALID_ID);

    ASSERT_TRUE (p.activate (48000.0, 1, 256));
    AudioBlock audio (2, 256);
    p.process (audio); // processing starts, and the transport stops: no block after this one
    host.forgetCalls();

    ASSERT_NO_FATAL_FAILURE (openEditor (host, p, hostWindow.window, 500));
    auto marksIn = [] (const std::vector<std::string>& calls, const char* call) {
        return std::count (calls.begin(), calls.end(), call);
    };
    EXPECT_EQ (marksIn (host.calls(), "state.mark_dirty"), 0) << "opening the window is no edit";

    auto xdotool = [&host, &p] (const char* arguments) {
        const auto command = std::string ("xdotool ") + arguments;
        EXPECT_EQ (std::system (command.c_str()), 0) << command;
        host.pumpFor (p.plugin, 400);
    };

    // EDGE at (169, 393) and the next preset key at (542, 29) in the editor at 100 %, the host's
    // window at the screen's top left.
    host.forgetCalls();
    const double before = p.value (edge);
    xdotool ("mousemove --sync 169 393");
    xdotool ("click 4");
    ASSERT_NE (p.value (edge), before) << "the wheel turned EDGE";
    EXPECT_GE (marksIn (host.calls(), "state.mark_dirty"), 1) << "a knob turned";

    host.forgetCalls();
    const auto state = p.save();
    xdotool ("mousemove --sync 542 29");
    xdotool ("click 1");
    EXPECT_NE (p.save(), state) << "the next preset was loaded";
    const auto calls = host.calls();
    EXPECT_GE (marksIn (calls, "state.mark_dirty"), 1) << "a preset picked";
    EXPECT_EQ (marksIn (calls, "params.rescan values"), 1) << "a preset picked";

    host.forgetCalls();
    closeEditor (host, p, 50);
    EXPECT_EQ (marksIn (host.calls(), "state.mark_dirty"), 0) << "closing the window is no edit";
    p.deactivate();
    expectTheThreadRulesKept (host);
#endif
}
