// The CLAP adapter's state stream: a host's clap.state load with the bytes of a session, handed
// over in pieces of a size the host chooses, then saved and loaded back through the streams.
#include "../FuzzRig.h"
#include "../FuzzTarget.h"

#include "formats/clap/ClapInstance.h"

#include <cstring>
#include <limits>

using namespace zelk::fuzz;
using zelk::tornavel::clap::ClapInstance;

namespace
{
// The callbacks are rescan, clear and request_flush, in the order CLAP declares them. They do
// nothing, but they are real functions, so an adapter that reports changed values during a load
// has something to call.
const clap_host_params_t clapFuzzHostParams {
    [] (const clap_host_t*, clap_param_rescan_flags) {},
    [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
    [] (const clap_host_t*) {}
};

clap_host_t makeClapFuzzHost()
{
    clap_host_t host {};
    host.clap_version = CLAP_VERSION_INIT;
    host.name = "fuzz host";
    host.vendor = "";
    host.url = "";
    host.version = "1";
    // CLAP hosts answer null for an extension they don't offer, so the adapter sees a host with
    // parameter support and nothing else.
    host.get_extension = [] (const clap_host_t*, const char* id) -> const void* {
        return std::strcmp (id, CLAP_EXT_PARAMS) == 0 ? &clapFuzzHostParams : nullptr;
    };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};
    return host;
}

const clap_host_t clapFuzzHost = makeClapFuzzHost();
const char* const clapFuzzFeatures[] = { "audio-effect", nullptr };
const clap_plugin_descriptor_t clapFuzzDescriptor { CLAP_VERSION_INIT, "fuzz.tornavel", "ZELK TORNAVEL", "", "", "", "", "0.5.0", "", clapFuzzFeatures };

// One adapter instance with a way into the processor it wraps: the instance makes the processor
// through the callback, and the rig keeps a plain pointer so that a target can compare its state
// directly.
struct ClapRig
{
    ClapRig()
        : instance (clapFuzzHost, clapFuzzDescriptor, [this] {
              auto made = std::make_unique<ZelkTornavelProcessor>();
              // The address is taken before the move, because ownership passes to the caller with
              // the return. The rig's pointer owns nothing and holds only while the instance keeps
              // its processor.
              processor = made.get();
              return std::unique_ptr<juce::AudioProcessor> (std::move (made));
          })
    {
        zelk::fuzz::processor(); // JUCE and the start state first
        // The operands run left to right, so the pointer is looked at only after init() has had
        // its chance to make the processor.
        expect (instance.init() && processor != nullptr, "the CLAP instance starts");
        prepare (*processor);
    }

    // Declared before the instance on purpose: members are initialised in this order, so the null
    // is in place before the instance's constructor receives the callback that overwrites it.
    ZelkTornavelProcessor* processor = nullptr;
    ClapInstance instance;
};

// Bytes handed out in pieces no larger than `piece`; with `failAt`, the stream reports an
// error once that many bytes have gone.
struct PieceReader
{
    const std::uint8_t* data;
    size_t size;
    size_t piece;
    size_t failAt;
    size_t at = 0;

    // The stream carries a pointer to this reader, and the callback advances `at` through it, so
    // the reader must stay where it is for as long as the stream is used.
    clap_istream_t stream()
    {
        return { this, [] (const clap_istream_t* s, void* buffer, uint64_t asked) -> int64_t {
                    auto& self = *static_cast<PieceReader*> (s->ctx);
                    // Checked only between reads, so a piece may run past failAt and the error
                    // comes on the next call.
                    if (self.at >= self.failAt)
                        return -1;
                    // Since `at` never passes `size`, the subtraction can't wrap. At the end n is
                    // 0, which CLAP defines as end of stream, and the copy is skipped, so a null
                    // `data` of an empty input is never touched.
                    const size_t n = (size_t) juce::jmin ((uint64_t) self.piece, asked, (uint64_t) (self.size - self.at));
                    if (n > 0)
                        std::memcpy (buffer, self.data + self.at, n);
                    self.at += n;
                    return (int64_t) n;
                } };
    }
};

struct PieceWriter
{
    juce::MemoryBlock written;
    size_t piece;

    clap_ostream_t stream()
    {
        return { this, [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
                    auto& self = *static_cast<PieceWriter*> (s->ctx);
                    // Takes at most one piece and reports how much it took, so the adapter has to
                    // call again with the rest. The piece is at least 1, so a write that has bytes
                    // left always moves on.
                    const size_t n = (size_t) juce::jmin ((uint64_t) self.piece, size);
                    self.written.append (buffer, n);
                    return (int64_t) n;
                } };
    }
};
} // namespace

ZELK_FUZZ_TARGET (clap_state)
{
    // Made at the first input and kept for the run; startInput puts its processor back before each
    // one.
    static ClapRig r;
    auto& p = *r.processor;
    startInput (p);
    const auto before = stateOf (p);

    // The piece size and a stream error follow from the length, so the bytes stay a session.
    const size_t piece = 1 + (size * 131) % 70000;
    // With 22 bytes, 22 % 17 is 5, so the stream fails from byte 11 on; the piece is 1 + 2882 =
    // 2883 bytes, so one large read can still take all 22 before the error. Other lengths get a
    // limit that is never reached.
    const size_t failAt = size % 17 == 5 ? size / 2 : std::numeric_limits<size_t>::max();
    PieceReader reader { data, size, piece, failAt };
    const auto in = reader.stream();
    const bool loaded = r.instance.loadState (in);

    if (! loaded)
        expectUnchanged (p, before, "a CLAP state the adapter refuses changes nothing");
    else
        expect (! p.undoHistory().canUndo(), "a CLAP state load ends with an empty undo history");

    // This runs after a refused load too, where the start state is what makes the trip. Pieces are
    // 1 to 4096 bytes here and 1 to 999 on the way back.
    PieceWriter writer { {}, 1 + size % 4096 };
    const auto out = writer.stream();
    expect (r.instance.saveState (out), "the CLAP state saves");
    // Reads straight from the writer's block without copying it, so nothing may be appended to it
    // until the load is done.
    PieceReader again { static_cast<const std::uint8_t*> (writer.written.getData()), writer.written.getSize(), 1 + size % 999,
                        std::numeric_limits<size_t>::max() };
    const auto back = again.stream();
    expect (r.instance.loadState (back), "a saved CLAP state loads");
    const auto reloaded = stateOf (p);
    // The blocks are dumped first because a failed expect ends the run. The comparison passes only
    // if the adapter's stream holds exactly the bytes stateOf gives.
    if (reloaded != writer.written)
        dumpBlocks (writer.written, reloaded);
    expect (reloaded == writer.written, "a saved CLAP state loads back to the same values");

    expectSound (p);
}

ZELK_FUZZ_SEEDS (clap_state)
{
    int n = 0;
    for (const auto& state : sampleStates())
        writeSeed (folder, "state-" + juce::String (n++), state);
}
