/*
 * Defines the binary contract through which a host and a plug-in in a shared library call each
 * other. The host asks the entry for a factory, creates a plug-in by id, and from then on both
 * sides look up tables of function pointers by string id. Audio passes through clap_process, which
 * bundles buffers, transport and event lists; an event begins with clap_event_header, whose space
 * and type say which larger structure to cast it to. Apart from the version test nothing here
 * runs, so field order, field widths and the calling convention are the whole contract: changing
 * one breaks binaries that are already built.
 */
#pragma once

/*  The part of the CLAP 1.2 plug-in ABI that ZELK TORNAVEL speaks, declared from the published
    standard: the same structures, identifiers, constants and function-table layouts, in the order
    the standard presents them. Plain C so the module and a host that loads it share one
    declaration. Only what this plug-in and its test host use is declared; every structure that
    is declared is declared whole, since hosts and plug-ins exchange them by layout.

    Thread marks repeat the standard's rules: [main] host main thread, [audio] audio thread,
    [any] thread-safe. */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
    // On 32-bit Windows caller and callee must agree on who cleans up the stack, so a function
    // placed in a table without this mark could corrupt it. 64-bit Windows ignores the keyword.
    #define CLAP_ABI __cdecl
#else
    #define CLAP_ABI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*---- Version ---------------------------------------------------------------------------------*/

typedef struct clap_version
{
    // Only this number decides compatibility: 1.0.0 and 1.2.7 accept each other, while 0.26.0 is
    // refused.
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 7
// A brace initialiser, so it can only initialise a clap_version_t, and its order must follow the
// fields of the struct.
#define CLAP_VERSION_INIT { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION }

/* Versions 0.x were development releases and never compatible. */
static inline bool clap_version_is_compatible (clap_version_t v) { return v.major >= 1; }

/*---- Sizes, identifiers, fixed point --------------------------------------------------------*/

enum
{
    // Enumerators rather than const variables, because C demands an integer constant expression
    // for the length of an array inside a struct. Both sizes include the terminating zero, which
    // leaves 255 bytes of text in a name.
    CLAP_NAME_SIZE = 256,  /* display names */
    CLAP_PATH_SIZE = 1024  /* module paths and file paths */
};

typedef uint32_t clap_id;
// The largest 32-bit value is reserved to mean "none", so no real port, parameter or timer may use
// it as its id.
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

/* Musical and real time as signed 32.31 fixed point. */
typedef int64_t clap_beattime;
// The same underlying type as clap_beattime, so the compiler does not notice when beats and
// seconds are mixed up.
typedef int64_t clap_sectime;
// The cast comes before the shift because 1 << 31 does not fit a 32-bit int. Multiply to encode
// and divide to decode: 1.5 beats is stored as 1.5 * 2147483648 = 3221225472.
static const int64_t CLAP_BEATTIME_FACTOR = (int64_t) 1 << 31;
static const int64_t CLAP_SECTIME_FACTOR = (int64_t) 1 << 31;

/*---- Events ----------------------------------------------------------------------------------*/

typedef struct clap_event_header
{
    // Lets a receiver copy or step over an event whose type it does not know. Set it to the sizeof
    // of the full structure, not of this 16-byte header.
    uint32_t size;      /* of the whole event, header included */
    // Counts from the start of the current block, so in a block of 512 frames it runs from 0 to
    // 511.
    uint32_t time;      /* sample offset within the block */
    // Check this before type: the type numbers have meaning only within their space, and another
    // space may reuse the same numbers.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

// The space to which the CLAP_EVENT_ numbers below belong.
static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum clap_event_flags
{
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1  /* e.g. a parameter moved by a MIDI controller */
};

// These numbers select the structure behind the header. The four NOTE types from ON to END share
// clap_event_note, and the two GESTURE types share clap_event_param_gesture. The other types each
// have a structure of their own.
enum
{
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    // Silences the voice at once, where NOTE_OFF lets it go through its release.
    CLAP_EVENT_NOTE_CHOKE = 2,
    // Travels from plug-in to host, to say that a voice has finished and its per-note modulation
    // can be dropped.
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12
};

// In the address fields -1 acts as a wildcard, so one event can reach several voices: key 60 with
// channel -1 matches that key on all channels. Six bytes of padding normally follow key to align
// velocity, which is why the struct must not be packed.
typedef struct clap_event_note
{
    clap_event_header_t header;
    int32_t note_id;      /* -1: any */
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
} clap_event_note_t;

typedef int32_t clap_note_expression;

typedef struct clap_event_note_expression
{
    clap_event_header_t header;
    clap_note_expression expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_note_expression_t;

// The value is in the parameter's own range, between min_value and max_value of clap_param_info,
// and is not normalised to 0..1.
typedef struct clap_event_param_value
{
    clap_event_header_t header;
    clap_id param_id;
    // A shortcut to the plug-in's own parameter object. Since it may be null, a receiver needs a
    // lookup by param_id to fall back on.
    void* cookie;         /* as given by get_info, or null */
    int32_t note_id;      /* -1 for all the note, port, channel and key fields: global */
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;

// Matches clap_event_param_value field for field, but amount is an offset on top of the value and
// does not replace it: with a value of 0.5 and an amount of 0.2 the parameter sounds at 0.7, while
// its stored value stays 0.5.
typedef struct clap_event_param_mod
{
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
} clap_event_param_mod_t;

// Brackets the value events of one user movement, so that a host can record it as a single touch.
// A begin without its matching end leaves the host believing the control is still held.
typedef struct clap_event_param_gesture
{
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

enum clap_transport_flags
{
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7
};

// Test the HAS_ bits in flags before reading the matching fields: tempo, the beat positions, the
// second positions and the time signature mean nothing when their bit is clear.
typedef struct clap_event_transport
{
    clap_event_header_t header;
    uint32_t flags;
    clap_beattime song_pos_beats;    /* quarter notes */
    clap_sectime song_pos_seconds;
    double tempo;                    /* BPM */
    // Describes a ramp: a tempo of 120 with an increment of 0.001 has reached 121 after 1000
    // samples.
    double tempo_inc;                /* per sample, until the next transport event */
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    // Subtract it from song_pos_beats to get the position inside the bar. In 4/4 at beat 9 the bar
    // starts at 8, so the offset is 1 beat and bar_number is 2. Both positions are fixed point.
    clap_beattime bar_start;         /* position of the current bar's start */
    int32_t bar_number;              /* the bar at position 0 is bar 0 */
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;

// Holds one short message in three bytes. SysEx has a variable length and needs
// clap_event_midi_sysex.
typedef struct clap_event_midi
{
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi_t;

typedef struct clap_event_midi_sysex
{
    clap_event_header_t header;
    uint16_t port_index;
    // Points at bytes outside the event, so copying header.size bytes copies the pointer and not
    // the message. The inner size field below counts the message bytes, while header.size counts
    // this struct.
    const uint8_t* buffer;
    uint32_t size;
} clap_event_midi_sysex_t;

typedef struct clap_event_midi2
{
    clap_event_header_t header;
    uint16_t port_index;
    uint32_t data[4];
} clap_event_midi2_t;

/* Delivered sorted by time. */
typedef struct clap_input_events
{
    void* ctx;
    // Valid indices for get run from 0 to this count minus 1.
    uint32_t (CLAP_ABI* size) (const struct clap_input_events* list);
    const clap_event_header_t* (CLAP_ABI* get) (const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

/* The plug-in pushes in time order; the host copies each event. */
typedef struct clap_output_events
{
    void* ctx;
    // Returns false when the event could not be taken, for instance because the list is full, so a
    // sender that must not lose an event has to check the result.
    bool (CLAP_ABI* try_push) (const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

/*---- Audio buffers and the process call -----------------------------------------------------*/

typedef struct clap_audio_buffer
{
    // Either this or data64 is in use and the other is null. It points to channel_count channel
    // pointers, each leading to the samples of one channel.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // A hint with one bit per channel: a mask of 3 marks channels 0 and 1 as constant. The samples
    // must still be filled in, and a plug-in that writes varying output has to clear the bits.
    uint64_t constant_mask;  /* bit n: every sample of channel n equals its first */
} clap_audio_buffer_t;

// Zero means failure here, unlike the common habit of returning 0 for success. TAIL makes the host
// consult the tail extension, and SLEEP lets it stop calling until an event arrives or the input
// changes.
enum
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4
};
typedef int32_t clap_process_status;

// Everything reachable from here is lent for the duration of one process call, so a plug-in must
// copy what it wants to keep.
typedef struct clap_process
{
    int64_t steady_time;                        /* sample counter, or -1 */
    // Does not exceed the max_frames_count given to activate, which is what lets buffers be
    // allocated there instead of on the audio thread.
    uint32_t frames_count;
    const clap_event_transport_t* transport;    /* null: free running */
    // The const covers the buffer descriptions but not the samples, which stay writable through
    // float**. An input may share its memory with an output when the ports are declared as an
    // in-place pair.
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

/*---- Host ------------------------------------------------------------------------------------*/

typedef struct clap_host
{
    clap_version_t clap_version;
    // Belongs to the host. The plug-in passes the clap_host pointer back unchanged so that the
    // host can find its own object here.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns null when the host lacks the extension, so check the result before casting it to the
    // table that belongs to the id. Do not call it before the plug-in's init has begun.
    const void* (CLAP_ABI* get_extension) (const struct clap_host* host, const char* extension_id); /* [any] */
    // Only a request: the host later deactivates and reactivates the plug-in, at a moment of its
    // choosing.
    void (CLAP_ABI* request_restart) (const struct clap_host* host);                                /* [any] */
    void (CLAP_ABI* request_process) (const struct clap_host* host);                                /* [any] */
    // The route from another thread to the main thread: the host answers with a later call of
    // on_main_thread.
    void (CLAP_ABI* request_callback) (const struct clap_host* host);                               /* [any] */
} clap_host_t;

/*---- Plug-in ---------------------------------------------------------------------------------*/

static const char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
// These arrays are static, so each translation unit has its own copy. Compare such strings by
// content and never by address.
static const char CLAP_PLUGIN_FEATURE_FILTER[] = "filter";
static const char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";
static const char CLAP_PLUGIN_FEATURE_MONO[] = "mono";

// Hosts store id in their sessions to find the plug-in again, so it must not change between
// releases, whereas name may. The strings are read through these pointers and must outlive their
// use by the host.
typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;  /* null-terminated */
} clap_plugin_descriptor_t;

// The calls nest: init, activate, start_processing, any number of process calls, stop_processing,
// deactivate, destroy. Resources taken in one call are released in its counterpart.
typedef struct clap_plugin
{
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    // The first call after creation and the first point where host extensions may be queried.
    // After a false result the host's only remaining call is destroy.
    bool (CLAP_ABI* init) (const struct clap_plugin* plugin);                               /* [main] */
    void (CLAP_ABI* destroy) (const struct clap_plugin* plugin);                            /* [main] */
    // The place to allocate for the given rate and largest block. Latency and port layout must
    // then hold still until deactivate.
    bool (CLAP_ABI* activate) (const struct clap_plugin* plugin, double sample_rate,
                               uint32_t min_frames_count, uint32_t max_frames_count);       /* [main] */
    void (CLAP_ABI* deactivate) (const struct clap_plugin* plugin);                         /* [main] */
    bool (CLAP_ABI* start_processing) (const struct clap_plugin* plugin);                   /* [audio] */
    void (CLAP_ABI* stop_processing) (const struct clap_plugin* plugin);                    /* [audio] */
    // Clears running state such as filter memories and delay lines but leaves parameter values
    // alone. It runs on the audio thread, so it must not allocate.
    void (CLAP_ABI* reset) (const struct clap_plugin* plugin);                              /* [audio] */
    clap_process_status (CLAP_ABI* process) (const struct clap_plugin* plugin,
                                             const clap_process_t* process);                /* [audio] */
    const void* (CLAP_ABI* get_extension) (const struct clap_plugin* plugin, const char* id); /* [any] */
    void (CLAP_ABI* on_main_thread) (const struct clap_plugin* plugin);                     /* [main] */
} clap_plugin_t;

/*---- Factory and entry -----------------------------------------------------------------------*/

static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

// A host walks the indices to list descriptors, then creates by id, so it need not remember an
// index. The created plug-in is not initialised yet; the host calls its init next.
typedef struct clap_plugin_factory
{
    uint32_t (CLAP_ABI* get_plugin_count) (const struct clap_plugin_factory* factory);          /* [any] */
    const clap_plugin_descriptor_t* (CLAP_ABI* get_plugin_descriptor) (
        const struct clap_plugin_factory* factory, uint32_t index);                             /* [any] */
    const clap_plugin_t* (CLAP_ABI* create_plugin) (const struct clap_plugin_factory* factory,
                                                    const clap_host_t* host,
                                                    const char* plugin_id);                     /* [any] */
} clap_plugin_factory_t;

// The one object a host looks up in the loaded library. A successful init comes before
// get_factory, and deinit comes last, after the plug-ins have been destroyed.
typedef struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (CLAP_ABI* init) (const char* plugin_path);
    void (CLAP_ABI* deinit) (void);
    const void* (CLAP_ABI* get_factory) (const char* factory_id);
} clap_plugin_entry_t;

/*---- Extension: audio ports ------------------------------------------------------------------*/

static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_PORT_MONO[] = "mono";
static const char CLAP_PORT_STEREO[] = "stereo";

// Bits to be combined with |. PREFERS_64BITS makes sense only together with SUPPORTS_64BITS.
enum
{
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3
};

typedef struct clap_audio_port_info
{
    // Stays with the port when the list changes, unlike the index passed to get.
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // The id of the port on the opposite side that may share its buffer with this one, or
    // CLAP_INVALID_ID when the host must keep them apart.
    clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);                 /* [main] */
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input,
                          clap_audio_port_info_t* info);                                     /* [main] */
} clap_plugin_audio_ports_t;

// Tells the host which parts of its cached port information are out of date. A new name can be
// announced while active; the other changes need a deactivated plug-in.
enum
{
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5
};

typedef struct clap_host_audio_ports
{
    bool (CLAP_ABI* is_rescan_flag_supported) (const clap_host_t* host, uint32_t flag);      /* [main] */
    void (CLAP_ABI* rescan) (const clap_host_t* host, uint32_t flags);                       /* [main] */
} clap_host_audio_ports_t;

/*---- Extension: audio ports configurations ---------------------------------------------------*/

static const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

// One complete layout the user can pick, such as mono or stereo. When has_main_input or
// has_main_output is false, the two fields that follow it carry no information.
typedef struct clap_audio_ports_config
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config_t;

typedef struct clap_plugin_audio_ports_config
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);                                /* [main] */
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index,
                          clap_audio_ports_config_t* config);                                /* [main] */
    // Replaces the current ports with the chosen layout, so whatever was read through the audio
    // ports extension before is stale afterwards.
    bool (CLAP_ABI* select) (const clap_plugin_t* plugin, clap_id config_id);                /* [main, inactive] */
} clap_plugin_audio_ports_config_t;

/*---- Extension: configurable audio ports -----------------------------------------------------*/

static const char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS[] = "clap.configurable-audio-ports/1";

// Lets the host propose a layout instead of choosing from a list. channel_count and port_type must
// agree: 2 goes with "stereo" and 1 with "mono".
typedef struct clap_audio_port_configuration_request
{
    bool is_input;
    uint32_t port_index;
    uint32_t channel_count;
    const char* port_type;
    const void* port_details;
} clap_audio_port_configuration_request_t;

// Requests are taken together or refused together. can_apply_configuration only answers the
// question and must leave the ports unchanged.
typedef struct clap_plugin_configurable_audio_ports
{
    bool (CLAP_ABI* can_apply_configuration) (const clap_plugin_t* plugin,
                                              const struct clap_audio_port_configuration_request* requests,
                                              uint32_t request_count);                       /* [main, inactive] */
    bool (CLAP_ABI* apply_configuration) (const clap_plugin_t* plugin,
                                          const struct clap_audio_port_configuration_request* requests,
                                          uint32_t request_count);                           /* [main, inactive] */
} clap_plugin_configurable_audio_ports_t;

/*---- Extension: note ports -------------------------------------------------------------------*/

static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

// supported_dialects combines these bits, while preferred_dialect holds exactly one: a port that
// takes both CLAP and MIDI events reports 1 | 2 = 3 and prefers either 1 or 2.
enum clap_note_dialect
{
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3
};

typedef struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);                 /* [main] */
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input,
                          clap_note_port_info_t* info);                                      /* [main] */
} clap_plugin_note_ports_t;

/*---- Extension: parameters -------------------------------------------------------------------*/

static const char CLAP_EXT_PARAMS[] = "clap.params";

// Automation moves the stored value and modulation adds a temporary offset, so the two families of
// bits are independent. The PER_ bits refine the plain bit of their family.
enum
{
    CLAP_PARAM_IS_STEPPED = 1 << 0,   /* integer values only */
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16      /* with CLAP_PARAM_IS_STEPPED: every step has a text */
};
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info
{
    clap_id id;                  /* stable for ever */
    clap_param_info_flags flags;
    // The host hands this back with parameter events, sparing the plug-in a search by id on the
    // audio thread.
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE]; /* '/'-separated path */
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

// get_info takes an index from 0 to count - 1, while the other calls take the id; mixing them up
// compiles, because both are 32-bit integers.
typedef struct clap_plugin_params
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);                                      /* [main] */
    bool (CLAP_ABI* get_info) (const clap_plugin_t* plugin, uint32_t param_index,
                               clap_param_info_t* param_info);                                     /* [main] */
    bool (CLAP_ABI* get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value); /* [main] */
    // The capacity includes the terminating zero: a buffer of 8 holds at most 7 bytes of text.
    bool (CLAP_ABI* value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value,
                                    char* out_buffer, uint32_t out_buffer_capacity);               /* [main] */
    bool (CLAP_ABI* text_to_value) (const clap_plugin_t* plugin, clap_id param_id,
                                    const char* param_value_text, double* out_value);              /* [main] */
    // Carries parameter events in both directions when no audio is being processed. It can run on
    // either thread, depending on activation, so it must not assume the main thread.
    void (CLAP_ABI* flush) (const clap_plugin_t* plugin, const clap_input_events_t* in,
                            const clap_output_events_t* out);   /* [active ? audio : main], never during process */
} clap_plugin_params_t;

enum
{
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3    /* only while inactive */
};
typedef uint32_t clap_param_rescan_flags;

enum
{
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2
};
typedef uint32_t clap_param_clear_flags;

typedef struct clap_host_params
{
    void (CLAP_ABI* rescan) (const clap_host_t* host, clap_param_rescan_flags flags);                 /* [main] */
    void (CLAP_ABI* clear) (const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags); /* [main] */
    // Returns before anything has moved: the host follows up with flush or, when it is processing,
    // with process.
    void (CLAP_ABI* request_flush) (const clap_host_t* host);                           /* [any but audio] */
} clap_host_params_t;

/*---- Extension: state ------------------------------------------------------------------------*/

/* read: bytes read, 0 at the end, -1 on error. write: bytes written, -1 on error. Either may
   move fewer bytes than asked. */
typedef struct clap_istream
{
    void* ctx;
    int64_t (CLAP_ABI* read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

// A caller must loop until all is written: if 1000 bytes are offered and 400 are taken, the next
// call passes buffer + 400 and a size of 600.
typedef struct clap_ostream
{
    void* ctx;
    int64_t (CLAP_ABI* write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

static const char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state
{
    bool (CLAP_ABI* save) (const clap_plugin_t* plugin, const clap_ostream_t* stream); /* [main] */
    bool (CLAP_ABI* load) (const clap_plugin_t* plugin, const clap_istream_t* stream); /* [main] */
} clap_plugin_state_t;

typedef struct clap_host_state
{
    // Tells the host that the project has unsaved changes, for state it cannot see changing
    // through parameter events.
    void (CLAP_ABI* mark_dirty) (const clap_host_t* host); /* [main] */
} clap_host_state_t;

/*---- Extension: latency ----------------------------------------------------------------------*/

static const char CLAP_EXT_LATENCY[] = "clap.latency";

typedef struct clap_plugin_latency
{
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin); /* [main, active] */
} clap_plugin_latency_t;

// The value may not change while active, so a running plug-in first asks for request_restart and
// reports the new latency as it is activated again.
typedef struct clap_host_latency
{
    void (CLAP_ABI* changed) (const clap_host_t* host); /* [main] */
} clap_host_latency_t;

/*---- Extension: tail -------------------------------------------------------------------------*/

static const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail
{
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin); /* [main, audio] samples; INT32_MAX: endless */
} clap_plugin_tail_t;

typedef struct clap_host_tail
{
    void (CLAP_ABI* changed) (const clap_host_t* host); /* [audio] */
} clap_host_tail_t;

/*---- Extension: GUI --------------------------------------------------------------------------*/

static const char CLAP_EXT_GUI[] = "clap.gui";
static const char CLAP_WINDOW_API_WIN32[] = "win32";
static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
static const char CLAP_WINDOW_API_X11[] = "x11";        /* physical pixels; XEmbed */
static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

typedef void* clap_hwnd;
typedef void* clap_nsview;
// An integer as wide as Xlib's Window type, whereas the other two handles are pointers. Declaring
// all three here avoids pulling in the platform headers.
typedef unsigned long clap_xwnd;

// api is the tag of the union: compare it with the CLAP_WINDOW_API_ strings first, then read only
// the matching member.
typedef struct clap_window
{
    const char* api;
    union
    {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
} clap_window_t;

// The ratio fields count only when preserve_aspect_ratio is set, and only their quotient matters:
// 1600 and 900 say the same as 16 and 9.
typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

/* Every call [main]. */
typedef struct clap_plugin_gui
{
    bool (CLAP_ABI* is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (CLAP_ABI* get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (CLAP_ABI* create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (CLAP_ABI* destroy) (const clap_plugin_t* plugin);
    // Comes after create and before sizes are exchanged, because on Win32 and X11 those sizes are
    // physical pixels and depend on the scale. Cocoa uses logical sizes.
    bool (CLAP_ABI* set_scale) (const clap_plugin_t* plugin, double scale);
    bool (CLAP_ABI* get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* can_resize) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Rewrites the proposed size in place to the nearest one the plug-in can show, without
    // resizing. The host then passes the result to set_size.
    bool (CLAP_ABI* adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (CLAP_ABI* set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (CLAP_ABI* set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (CLAP_ABI* suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (CLAP_ABI* show) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* hide) (const clap_plugin_t* plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui
{
    void (CLAP_ABI* resize_hints_changed) (const clap_host_t* host);                        /* [any] */
    // A true result means the request was accepted, though the window may change only later.
    bool (CLAP_ABI* request_resize) (const clap_host_t* host, uint32_t width, uint32_t height); /* [any] */
    bool (CLAP_ABI* request_show) (const clap_host_t* host);                                /* [any] */
    bool (CLAP_ABI* request_hide) (const clap_host_t* host);                                /* [any] */
    // With was_destroyed set, the host still calls the plug-in's destroy, so the plug-in must not
    // free its GUI twice.
    void (CLAP_ABI* closed) (const clap_host_t* host, bool was_destroyed);                  /* [any] */
} clap_host_gui_t;

/*---- Extension: timer support ----------------------------------------------------------------*/

static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

typedef struct clap_plugin_timer_support
{
    void (CLAP_ABI* on_timer) (const clap_plugin_t* plugin, clap_id timer_id); /* [main] */
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support
{
    // The host chooses the id and writes it to timer_id. Keep it, since on_timer receives it and
    // unregister_timer needs it.
    bool (CLAP_ABI* register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id); /* [main] */
    bool (CLAP_ABI* unregister_timer) (const clap_host_t* host, clap_id timer_id);                    /* [main] */
} clap_host_timer_support_t;

/*---- Extension: POSIX file descriptors -------------------------------------------------------*/

static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum
{
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support
{
    // Called again for as long as the descriptor stays ready, so the handler has to consume the
    // pending data or the host's loop keeps spinning.
    void (CLAP_ABI* on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags); /* [main] */
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    bool (CLAP_ABI* register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags); /* [main] */
    // The new flags replace the old set, so include the ones that should stay.
    bool (CLAP_ABI* modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);   /* [main] */
    bool (CLAP_ABI* unregister_fd) (const clap_host_t* host, int fd);                            /* [main] */
} clap_host_posix_fd_support_t;

/*---- Extension: thread check -----------------------------------------------------------------*/

static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check
{
    bool (CLAP_ABI* is_main_thread) (const clap_host_t* host);  /* [any] */
    bool (CLAP_ABI* is_audio_thread) (const clap_host_t* host); /* [any] */
} clap_host_thread_check_t;

#ifdef __cplusplus
} // extern "C"
#endif
