// The scene's tick: the bars, the energy and the lightning, the filaments walked through the
// noise and the terrain scrolling towards the viewer, all from the display block and the clock.
#include "ui/scene/Scene.h"

#include "params/ParamIndices.h"
#include "ui/raster/CpuFeatures.h"
#include "ui/raster/RasterMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

namespace zelk::tornavel::ui
{
namespace
{
using namespace sceneHash;
using namespace sceneNoise;
using rasterMath::kPi;
using rasterMath::unitClamp;

constexpr float kHorizonFraction = 0.72f;
constexpr float kSunFraction = 0.17f;

// What every form of the filaments' walk and of the terrain (a point at a time, four and eight
// side by side) works with, written once so that the forms cannot drift apart: they must leave
// the same bits.
namespace walkShape
{
// A point's noise coordinates are its position times the noise's scale, y stretched by this.
constexpr float kStretchY = 1.6f;
// The second octave's coordinates: the first's times this, moved by (kFineShiftX, kFineShiftY).
constexpr float kFine = 2.03f, kFineShiftX = 17.1f, kFineShiftY = 3.7f;
// The octaves' weights in a strand's heading, and their sum it is divided by.
constexpr float kFirstOctave = 0.5f, kSecondOctave = 0.25f, kOctaves = 0.75f;
// How far the noise (0..1, 0.5 straight on) turns a strand, in radians.
constexpr float kTurn = 3.2f;
// How much of the way up a climbing strand turns, at full heat.
constexpr float kClimb = 0.55f;
// Noise coordinates below this at the first octave (so below 1e9 at the second) take the
// lattice's short way side by side.
constexpr float kNearNoise = 4.0e8f;
// The sine and cosine series of the two- and four-wide walks: what is left after the nearest
// quarter turn, in doubles.
constexpr double kQuarterTurn = 0x1.921FB54442D18p0;
constexpr double kSine3 = -0x1.555545995a603p-3, kSine5 = 0x1.1107605230bc4p-7, kSine7 = -0x1.994eb3774cf24p-13;
constexpr double kCosine2 = -0x1.ffffffd0c621cp-2, kCosine4 = 0x1.55553e1068f19p-5, kCosine6 = -0x1.6c087e89a359dp-10,
                 kCosine8 = 0x1.99343027bf8c3p-16;
} // namespace walkShape

namespace terrainShape
{
// A row is kSpreadBase + kSpreadNear x t widths wide (t: 0 far, 1 near).
constexpr float kSpreadBase = 0.9f, kSpreadNear = 1.6f;
// A spike's height: (kPeakLeast + kPeakRandom x the bar's random height) x (kPeakMiddle +
// kPeakOut x how far out the point lies).
constexpr float kPeakLeast = 0.4f, kPeakRandom = 0.6f, kPeakMiddle = 0.2f, kPeakOut = 0.8f;
// How high a row's heights lift: kLiftBase + kLiftNear x t.
constexpr float kLiftBase = 0.05f, kLiftNear = 0.55f;
} // namespace terrainShape
using namespace walkShape;

// Anchor x, y (-1..1 of the sky) and weight of the sixteen filament clusters.
constexpr float kAnchors[Scene::kBars][3] {
    { -0.78f, 0.25f, 0.55f }, { -0.55f, -0.10f, 0.75f }, { -0.30f, 0.30f, 0.70f }, { -0.18f, -0.35f, 0.85f },
    { 0.05f, 0.15f, 0.95f },  { 0.22f, -0.30f, 0.80f },  { 0.42f, 0.22f, 0.75f },  { 0.62f, -0.08f, 0.65f },
    { 0.82f, 0.28f, 0.50f },  { -0.66f, 0.45f, 0.45f },  { -0.05f, 0.50f, 0.60f }, { 0.35f, 0.48f, 0.55f },
    { -0.40f, -0.45f, 0.55f }, { 0.08f, -0.55f, 0.60f }, { 0.52f, -0.40f, 0.50f }, { 0.70f, 0.42f, 0.40f },
};

// One filament strand while it is being walked.
struct StrandWalk
{
    juce::Point<float> position;
    float heading = 0.0f;
    bool climb = false;
    int glitchStep = -1;
    float ghost = 0.0f;
    juce::Point<float>* out = nullptr;
};
// An anchor has at most 40 strands (34 at the top bar, 6 at rest): all of them are walked in step.
constexpr int kStrandsInStep = 40;

// std::round() of a value known to lie well inside the int range, as an int, without the
// library call: the truncation, moved one away from zero when the part cut off is a half or more
// (that part is exact below 2^23). Anything else takes the library's way.
inline int roundToInt (float v) noexcept
{
    if (! (std::abs (v) < 8388608.0f))
        return (int) std::round (v);
    const int whole = (int) v;
    const float cut = v - (float) whole;
    return whole + (cut >= 0.5f ? 1 : 0) - (cut <= -0.5f ? 1 : 0);
}

#if defined(__SSE2__)
// The lattice axes of four coordinates, as latticeAxis() gives them one by one (the same
// arithmetic lane by lane, so the same cells and weights), for coordinates that nearFour() let
// through.
struct LatticeFour
{
    __m128i cell;
    __m128 weight;
};

inline LatticeFour latticeFour (__m128 v) noexcept
{
    __m128i whole = _mm_cvttps_epi32 (v);
    // Where the value lies below its truncation, one less (the mask is -1 there).
    whole = _mm_add_epi32 (whole, _mm_castps_si128 (_mm_cmplt_ps (v, _mm_cvtepi32_ps (whole))));
    const __m128 f = _mm_sub_ps (v, _mm_cvtepi32_ps (whole));
    return { whole, _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_set1_ps (2.0f), f)), f), f) };
}

// Whether four points' noise coordinates are near enough for latticeFour(), at both octaves
// (the second's are 2.03 times as far, plus a little): latticeAxis() takes the short way below
// 1e9, and anything else (huge, infinite, NaN) takes each point on its own.
inline bool nearFour (__m128 x, __m128 y) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 largest = _mm_max_ps (_mm_and_ps (x, magnitude), _mm_and_ps (y, magnitude));
    return _mm_movemask_ps (_mm_cmplt_ps (largest, _mm_set1_ps (kNearNoise))) == 0xf;
}

inline __m128 lerpFour (__m128 a, __m128 b, __m128 t) noexcept
{
    return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
}

// NoiseSheet::at() for four points, one by one.
inline void sheetAtEach (const NoiseSheet& sheet, __m128 x, __m128 y, float* out) noexcept
{
    alignas (16) float xs[4], ys[4];
    _mm_store_ps (xs, x);
    _mm_store_ps (ys, y);
    for (int l = 0; l < 4; ++l)
        out[l] = sheet.at (latticeAxis (xs[l]), latticeAxis (ys[l]));
}

// NoiseSheet::at() for the points of a group whose lanes are not set in insideLanes.
inline void offTheSheet (const NoiseSheet& sheet, int insideLanes, int lanes, const float* xs, const float* ys, float* out) noexcept
{
    for (int l = 0; l < lanes; ++l)
        if ((insideLanes & (1 << l)) == 0)
            out[l] = sheet.at (latticeAxis (xs[l]), latticeAxis (ys[l]));
}

// NoiseSheet::at() for four points near enough (nearFour()), from their noise coordinates: the
// lattice values of the points inside the sheet are read side by side, and a point outside it
// takes at() itself.
inline __m128 sheetAtFour (const NoiseSheet& sheet, __m128 x, __m128 y) noexcept
{
    const LatticeFour ax = latticeFour (x), ay = latticeFour (y);
    constexpr int cells = NoiseSheet::kCells, points = NoiseSheet::kPoints;
    const __m128i i = _mm_sub_epi32 (ax.cell, _mm_set1_epi32 ((int) sheet.firstX));
    const __m128i j = _mm_sub_epi32 (ay.cell, _mm_set1_epi32 ((int) sheet.firstY));
    // Inside the sheet both lie in 0 .. kCells - 1, a power of two less one: no other bits set.
    static_assert ((NoiseSheet::kCells & (NoiseSheet::kCells - 1)) == 0, "the sheet's cells are a power of two a side");
    const __m128i inside = _mm_cmpeq_epi32 (_mm_and_si128 (_mm_or_si128 (i, j), _mm_set1_epi32 (~(NoiseSheet::kCells - 1))),
                                            _mm_setzero_si128());
    const int insideLanes = _mm_movemask_ps (_mm_castsi128_ps (inside));
    // Where each point's cell starts in a layer of the sheet, in floats (row j, column i, two
    // floats a cell: inside the sheet both are small, so their 16-bit product is the whole of
    // it); a point outside reads cell 0 and is replaced below.
    const __m128i index = _mm_and_si128 (inside, _mm_slli_epi32 (_mm_add_epi32 (_mm_mullo_epi16 (j, _mm_set1_epi32 (cells)), i), 1));
    alignas (16) std::int32_t at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), index);

    // Each layer's near and far rows: the value at the cell's start and its rise, lanes side by side.
    const auto pairs = [&] (int offset, __m128& first, __m128& second) {
        const float* base = &sheet.spans[0][0][0][0] + offset;
        const __m128 p01 = _mm_unpacklo_ps (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (base + at[0]))),
                                            _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (base + at[1]))));
        const __m128 p23 = _mm_unpacklo_ps (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (base + at[2]))),
                                            _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (base + at[3]))));
        first = _mm_movelh_ps (p01, p23);
        second = _mm_movehl_ps (p23, p01);
    };
    __m128 near0, near0Rise, far0, far0Rise, near1, near1Rise, far1, far1Rise;
    constexpr int row = 2 * cells, layer = points * row;
    pairs (0, near0, near0Rise);
    pairs (row, far0, far0Rise);
    pairs (layer, near1, near1Rise);
    pairs (layer + row, far1, far1Rise);
    const __m128 x00 = _mm_add_ps (near0, _mm_mul_ps (near0Rise, ax.weight));
    const __m128 x10 = _mm_add_ps (far0, _mm_mul_ps (far0Rise, ax.weight));
    const __m128 x01 = _mm_add_ps (near1, _mm_mul_ps (near1Rise, ax.weight));
    const __m128 x11 = _mm_add_ps (far1, _mm_mul_ps (far1Rise, ax.weight));
    const __m128 noise = lerpFour (lerpFour (x00, x10, ay.weight), lerpFour (x01, x11, ay.weight), _mm_set1_ps (sheet.depth.weight));
    if (insideLanes == 0xf)
        return noise;
    alignas (16) float out[4], xs[4], ys[4];
    _mm_store_ps (out, noise);
    _mm_store_ps (xs, x);
    _mm_store_ps (ys, y);
    offTheSheet (sheet, insideLanes, 4, xs, ys, out);
    return _mm_load_ps (out);
}

// The cosine and sine of four angles below 8 in size (a strand's heading) as the C library's
// single-precision sincos gives them, four at a time: the same reduction by quarter turns, the
// same short series worked out in doubles and each rounded once to a float, so the same floats
// (every one of some hundred million angles below 8 compared equal). Larger angles, or ones that
// are not finite, go to the library itself.
inline void cosSinFour (__m128 angle, float* cosines, float* sines) noexcept
{
    const __m128i bits = _mm_and_si128 (_mm_castps_si128 (angle), _mm_set1_epi32 (0x7fffffff));
    // 8 and more, or not finite: the library itself.
    if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (bits, _mm_set1_epi32 (0x41000000)))) != 0xf)
    {
        alignas (16) float angles[4];
        _mm_store_ps (angles, angle);
        for (int l = 0; l < 4; ++l)
        {
            cosines[l] = std::cos (angles[l]);
            sines[l] = std::sin (angles[l]);
        }
        return;
    }
    const __m128d low = _mm_cvtps_pd (angle), high = _mm_cvtps_pd (_mm_movehl_ps (angle, angle));
    // The nearest multiple of a quarter turn (none below 0.75), as a count of quarters.
    const __m128d toQuarters = _mm_set1_pd (0x1.45F306DC9C883p+23);
    const __m128i scaled = _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (_mm_mul_pd (low, toQuarters)),
                                               _mm_cvttpd_epi32 (_mm_mul_pd (high, toQuarters)));
    const __m128i direct = _mm_cmplt_epi32 (bits, _mm_set1_epi32 (0x3f400000));
    const __m128i quarters = _mm_andnot_si128 (direct, _mm_srai_epi32 (_mm_add_epi32 (scaled, _mm_set1_epi32 (0x800000)), 24));
    // The two series on what is left, in doubles, each rounded once to a float.
    const auto series = [] (__m128d x, __m128i n, __m128& sine, __m128& cosine) {
        const __m128d r = _mm_sub_pd (x, _mm_mul_pd (_mm_cvtepi32_pd (n), _mm_set1_pd (kQuarterTurn)));
        const __m128d x2 = _mm_mul_pd (r, r);
        const __m128d x4 = _mm_mul_pd (x2, x2), x3 = _mm_mul_pd (x2, r);
        const __m128d c2 = _mm_add_pd (_mm_set1_pd (kCosine6), _mm_mul_pd (x2, _mm_set1_pd (kCosine8)));
        const __m128d s1 = _mm_add_pd (_mm_set1_pd (kSine5), _mm_mul_pd (x2, _mm_set1_pd (kSine7)));
        const __m128d c1 = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (x2, _mm_set1_pd (kCosine2)));
        const __m128d x5 = _mm_mul_pd (x3, x2), x6 = _mm_mul_pd (x4, x2);
        const __m128d s = _mm_add_pd (r, _mm_mul_pd (x3, _mm_set1_pd (kSine3)));
        const __m128d c = _mm_add_pd (c1, _mm_mul_pd (x4, _mm_set1_pd (kCosine4)));
        sine = _mm_cvtpd_ps (_mm_add_pd (s, _mm_mul_pd (x5, s1)));
        cosine = _mm_cvtpd_ps (_mm_add_pd (c, _mm_mul_pd (x6, c2)));
    };
    __m128 sineLow, cosineLow, sineHigh, cosineHigh;
    series (low, quarters, sineLow, cosineLow);
    series (high, _mm_srli_si128 (quarters, 8), sineHigh, cosineHigh);
    const __m128 sine = _mm_movelh_ps (sineLow, sineHigh), cosine = _mm_movelh_ps (cosineLow, cosineHigh);
    // Back into the quarter: odd quarters swap the two, the sine turns in quarters 1 and 2, the cosine in 2 and 3.
    const __m128 swap = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (quarters, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
    const __m128 sineSign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (quarters, _mm_set1_epi32 (1)), _mm_set1_epi32 (2)), 30));
    const __m128 cosineSign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (quarters, _mm_set1_epi32 (2)), 30));
    const __m128 a = _mm_xor_ps (sine, sineSign), b = _mm_xor_ps (cosine, cosineSign);
    __m128 sineOut = _mm_or_ps (_mm_and_ps (swap, b), _mm_andnot_ps (swap, a));
    __m128 cosineOut = _mm_or_ps (_mm_and_ps (swap, a), _mm_andnot_ps (swap, b));
    // Below 2^-12 the sine is the angle and the cosine 1.
    const __m128 tiny = _mm_castsi128_ps (_mm_cmplt_epi32 (bits, _mm_set1_epi32 (0x39800000)));
    sineOut = _mm_or_ps (_mm_and_ps (tiny, angle), _mm_andnot_ps (tiny, sineOut));
    cosineOut = _mm_or_ps (_mm_and_ps (tiny, _mm_set1_ps (1.0f)), _mm_andnot_ps (tiny, cosineOut));
    _mm_storeu_ps (sines, sineOut);
    _mm_storeu_ps (cosines, cosineOut);
}

// Strands side by side while they are walked: where they are, where they head, whether they
// climb, at which step they tear and how far, and where their points go.
template <std::size_t size>
struct StrandState
{
    alignas (32) float xs[size];
    alignas (32) float ys[size];
    alignas (32) float headings[size];
    alignas (32) float ghosts[size];
    alignas (32) float thetas[size];
    alignas (32) std::int32_t climbs[size];
    alignas (32) std::int32_t glitchSteps[size];
    juce::Point<float>* outs[size];
    int lanes = 0; // the strands
};

// The strands of one anchor. Past the last strand the last one is repeated up to a whole group
// of eight, and never tears.
struct StrandLanes : StrandState<(std::size_t) kStrandsInStep>
{
};

// What every step of an anchor's walk reads: its noise sheets, the noise's scale and the heat.
struct WalkSetting
{
    const NoiseSheet* sheets = nullptr;
    float noiseScale = 0.0f;
    float heat = 0.0f;
};

// Four strands' heading at this step, from the group at g: two octaves of noise at every
// strand's point, (0.5 first + 0.25 second) / 0.75, and a climbing strand turned part of the
// way up.
inline void turnFour (StrandLanes& s, const WalkSetting& setting, int g) noexcept
{
    const __m128 scaleFour = _mm_set1_ps (setting.noiseScale);
    const __m128 x = _mm_load_ps (s.xs + g), y = _mm_load_ps (s.ys + g);
    const __m128 nx = _mm_mul_ps (x, scaleFour);
    const __m128 ny = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (kStretchY), y), scaleFour);
    const __m128 fine = _mm_set1_ps (kFine);
    const __m128 nx1 = _mm_add_ps (_mm_mul_ps (fine, nx), _mm_set1_ps (kFineShiftX));
    const __m128 ny1 = _mm_add_ps (_mm_mul_ps (fine, ny), _mm_set1_ps (kFineShiftY));
    __m128 octave0, octave1;
    if (nearFour (nx, ny))
    {
        octave0 = sheetAtFour (setting.sheets[0], nx, ny);
        octave1 = sheetAtFour (setting.sheets[1], nx1, ny1);
    }
    else
    {
        alignas (16) float noise0[4], noise1[4];
        sheetAtEach (setting.sheets[0], nx, ny, noise0);
        sheetAtEach (setting.sheets[1], nx1, ny1, noise1);
        octave0 = _mm_load_ps (noise0);
        octave1 = _mm_load_ps (noise1);
    }
    const __m128 noise = _mm_div_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (kFirstOctave), octave0), _mm_mul_ps (_mm_set1_ps (kSecondOctave), octave1)),
                                     _mm_set1_ps (kOctaves));
    __m128 theta = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (noise, _mm_set1_ps (0.5f)), _mm_set1_ps (kTurn)), _mm_load_ps (s.headings + g));
    const __m128 climbed = _mm_add_ps (
        theta, _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (-0.5f * kPi), theta), _mm_set1_ps (kClimb)), _mm_set1_ps (setting.heat)));
    const __m128 climb = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (s.climbs + g)));
    _mm_store_ps (s.thetas + g, _mm_or_ps (_mm_and_ps (climb, climbed), _mm_andnot_ps (climb, theta)));
}

// A strand tearing at step m takes its ghost shift from there on (rare: lane by lane).
inline void tearAt (StrandLanes& s, const Scene& scene, int m, int first, int end) noexcept
{
    for (int l = first; l < end; ++l)
        if (s.glitchSteps[l] == m)
            s.ghosts[l] = scene.rowGlitch (s.ys[l]);
}

// Four strands' step m, from the group at g, along the headings turnFour() left: the step
// itself, the tears and the points, each into its own strand.
inline void stepFour (StrandLanes& s, const Scene& scene, int m, int g) noexcept
{
    alignas (16) float cosines[4], sines[4];
    cosSinFour (_mm_load_ps (s.thetas + g), cosines, sines);
    const __m128 four = _mm_set1_ps (4.0f);
    const __m128 x = _mm_add_ps (_mm_load_ps (s.xs + g), _mm_mul_ps (_mm_load_ps (cosines), four));
    const __m128 y = _mm_add_ps (_mm_load_ps (s.ys + g), _mm_mul_ps (_mm_load_ps (sines), four));
    _mm_store_ps (s.xs + g, x);
    _mm_store_ps (s.ys + g, y);
    const __m128i tears = _mm_cmpeq_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (s.glitchSteps + g)), _mm_set1_epi32 (m));
    if (_mm_movemask_epi8 (tears) != 0)
        tearAt (s, scene, m, g, g + 4);
    const __m128 shown = _mm_add_ps (x, _mm_load_ps (s.ghosts + g));
    const __m128 first = _mm_unpacklo_ps (shown, y), second = _mm_unpackhi_ps (shown, y);
    if (g + 4 <= s.lanes)
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (s.outs[g] + m), first);
        _mm_storeh_pi (reinterpret_cast<__m64*> (s.outs[g + 1] + m), first);
        _mm_storel_pi (reinterpret_cast<__m64*> (s.outs[g + 2] + m), second);
        _mm_storeh_pi (reinterpret_cast<__m64*> (s.outs[g + 3] + m), second);
    }
    else
    {
        for (int l = g; l < s.lanes; ++l)
            s.outs[l][m] = { s.xs[l] + s.ghosts[l], s.ys[l] };
    }
}

// The walk four strands at a time, steps 1 .. steps: every group's heading first, then every
// group's step (the noise and the turn, and the step, each keep fewer values at hand than both
// together would).
void walkFour (StrandLanes& s, const WalkSetting& setting, const Scene& scene, int steps) noexcept
{
    const int padded = (s.lanes + 3) & ~3;
    for (int m = 1; m <= steps; ++m)
    {
        for (int g = 0; g < padded; g += 4)
            turnFour (s, setting, g);
        for (int g = 0; g < padded; g += 4)
            stepFour (s, scene, m, g);
    }
}

 #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  #define ZELK_WALK_EIGHT 1
  #define ZELK_AVX2 __attribute__ ((target ("avx2")))

// The same walk eight strands at a time where the processor has AVX2: every value is worked
// out by the same operations in the same order as its four-wide form above (no fused
// multiply-adds, which round once where those round twice), so the strands end on the same bits.
// What the four-wide form does lane by lane or by the library (points off the sheet, angles of
// 8 and more) it does here too, four lanes at a time through the four-wide functions.

struct LatticeEight
{
    __m256i cell;
    __m256 weight;
};

ZELK_AVX2 inline LatticeEight latticeEight (__m256 v) noexcept
{
    __m256i whole = _mm256_cvttps_epi32 (v);
    whole = _mm256_add_epi32 (whole, _mm256_castps_si256 (_mm256_cmp_ps (v, _mm256_cvtepi32_ps (whole), _CMP_LT_OS)));
    const __m256 f = _mm256_sub_ps (v, _mm256_cvtepi32_ps (whole));
    return { whole,
             _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (_mm256_set1_ps (3.0f), _mm256_mul_ps (_mm256_set1_ps (2.0f), f)), f), f) };
}

ZELK_AVX2 inline bool nearEight (__m256 x, __m256 y) noexcept
{
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 largest = _mm256_max_ps (_mm256_and_ps (x, magnitude), _mm256_and_ps (y, magnitude));
    return _mm256_movemask_ps (_mm256_cmp_ps (largest, _mm256_set1_ps (kNearNoise), _CMP_LT_OS)) == 0xff;
}

ZELK_AVX2 inline __m256 lerpEight (__m256 a, __m256 b, __m256 t) noexcept
{
    return _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), t));
}

// The strands of every anchor side by side, walked eight at a time where the processor has
// AVX2: as StrandLanes, with each strand's own noise sheets (of its anchor) and its own number
// of steps. The anchors go in order of their steps, most first, so the groups of eight wait on
// few strands that have stopped.
// Room for every strand and for a last group of eight written whole past them.
constexpr std::size_t kPackedStrands = Scene::kBars * kStrandsInStep + 8;

struct PackedStrands : StrandState<kPackedStrands>
{
    static constexpr int capacity = (int) kPackedStrands;
    static_assert (capacity % 8 == 0, "the strands go eight at a time");
    alignas (32) std::int32_t steps[capacity]; // 0 past the last strand: it never stores a point
    // Per octave: where the strand's sheet starts (in floats from the first sheet's lattice
    // values), the sheet's first cells and its depth's weight.
    alignas (32) std::int32_t sheetAt[2][capacity];
    alignas (32) std::int32_t firstXs[2][capacity];
    alignas (32) std::int32_t firstYs[2][capacity];
    alignas (32) float depthWeights[2][capacity];
    const NoiseSheet* sheets[2][capacity];
    int groupMost[capacity / 8];  // the most steps of a group's strands
    int groupLeast[capacity / 8]; // the fewest
};

// What every step of the walk reads besides the strands: the first sheet's lattice values (the
// others are found from it), the noise's scale and the heat.
struct PackedSetting
{
    const float* firstSheet = nullptr;
    float noiseScale = 0.0f;
    float heat = 0.0f;
};

// One strand's heading at this step, as turnFour() gives it lane by lane.
inline void turnOne (PackedStrands& s, const PackedSetting& setting, int l) noexcept
{
    const float nx = s.xs[l] * setting.noiseScale, ny = kStretchY * s.ys[l] * setting.noiseScale;
    const float octave0 = s.sheets[0][l]->at (latticeAxis (nx), latticeAxis (ny));
    const float octave1 = s.sheets[1][l]->at (latticeAxis (kFine * nx + kFineShiftX), latticeAxis (kFine * ny + kFineShiftY));
    const float noise = (kFirstOctave * octave0 + kSecondOctave * octave1) / kOctaves;
    float theta = (noise - 0.5f) * kTurn + s.headings[l];
    if (s.climbs[l] != 0)
        theta = theta + (-0.5f * kPi - theta) * kClimb * setting.heat;
    s.thetas[l] = theta;
}

// sheetAtFour() for the eight strands of the group at g in the octave's sheets, near enough
// (nearEight()), the lattice values gathered.
ZELK_AVX2 inline __m256 sheetAtEight (const PackedStrands& s, const float* firstSheet, int octave, int g, __m256 x, __m256 y) noexcept
{
    const LatticeEight ax = latticeEight (x), ay = latticeEight (y);
    constexpr int cells = NoiseSheet::kCells, points = NoiseSheet::kPoints;
    const __m256i i = _mm256_sub_epi32 (ax.cell, _mm256_load_si256 (reinterpret_cast<const __m256i*> (s.firstXs[octave] + g)));
    const __m256i j = _mm256_sub_epi32 (ay.cell, _mm256_load_si256 (reinterpret_cast<const __m256i*> (s.firstYs[octave] + g)));
    const __m256i inside = _mm256_cmpeq_epi32 (
        _mm256_and_si256 (_mm256_or_si256 (i, j), _mm256_set1_epi32 (~(NoiseSheet::kCells - 1))), _mm256_setzero_si256());
    const int insideLanes = _mm256_movemask_ps (_mm256_castsi256_ps (inside));
    const __m256i index = _mm256_add_epi32 (
        _mm256_and_si256 (inside, _mm256_slli_epi32 (_mm256_add_epi32 (_mm256_mullo_epi16 (j, _mm256_set1_epi32 (cells)), i), 1)),
        _mm256_load_si256 (reinterpret_cast<const __m256i*> (s.sheetAt[octave] + g)));

    constexpr int row = 2 * cells, layer = points * row;
    const float* base = firstSheet;
    const __m256 near0 = _mm256_i32gather_ps (base, index, 4), near0Rise = _mm256_i32gather_ps (base + 1, index, 4);
    const __m256 far0 = _mm256_i32gather_ps (base + row, index, 4), far0Rise = _mm256_i32gather_ps (base + row + 1, index, 4);
    const __m256 near1 = _mm256_i32gather_ps (base + layer, index, 4), near1Rise = _mm256_i32gather_ps (base + layer + 1, index, 4);
    const __m256 far1 = _mm256_i32gather_ps (base + layer + row, index, 4);
    const __m256 far1Rise = _mm256_i32gather_ps (base + layer + row + 1, index, 4);
    const __m256 x00 = _mm256_add_ps (near0, _mm256_mul_ps (near0Rise, ax.weight));
    const __m256 x10 = _mm256_add_ps (far0, _mm256_mul_ps (far0Rise, ax.weight));
    const __m256 x01 = _mm256_add_ps (near1, _mm256_mul_ps (near1Rise, ax.weight));
    const __m256 x11 = _mm256_add_ps (far1, _mm256_mul_ps (far1Rise, ax.weight));
    const __m256 noise = lerpEight (lerpEight (x00, x10, ay.weight), lerpEight (x01, x11, ay.weight), _mm256_load_ps (s.depthWeights[octave] + g));
    if (insideLanes == 0xff)
        return noise;
    alignas (32) float out[8], xs[8], ys[8];
    _mm256_store_ps (out, noise);
    _mm256_store_ps (xs, x);
    _mm256_store_ps (ys, y);
    for (int l = 0; l < 8; ++l)
        if ((insideLanes & (1 << l)) == 0)
            out[l] = s.sheets[octave][g + l]->at (latticeAxis (xs[l]), latticeAxis (ys[l]));
    return _mm256_load_ps (out);
}

// turnFour() for the eight strands of the group at g.
ZELK_AVX2 inline void turnEight (PackedStrands& s, const PackedSetting& setting, int g) noexcept
{
    const __m256 scale = _mm256_set1_ps (setting.noiseScale);
    const __m256 x = _mm256_load_ps (s.xs + g), y = _mm256_load_ps (s.ys + g);
    const __m256 nx = _mm256_mul_ps (x, scale);
    const __m256 ny = _mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (kStretchY), y), scale);
    if (! nearEight (nx, ny))
    {
        for (int l = g; l < g + 8; ++l)
            turnOne (s, setting, l);
        return;
    }
    const __m256 fine = _mm256_set1_ps (kFine);
    const __m256 nx1 = _mm256_add_ps (_mm256_mul_ps (fine, nx), _mm256_set1_ps (kFineShiftX));
    const __m256 ny1 = _mm256_add_ps (_mm256_mul_ps (fine, ny), _mm256_set1_ps (kFineShiftY));
    const __m256 octave0 = sheetAtEight (s, setting.firstSheet, 0, g, nx, ny);
    const __m256 octave1 = sheetAtEight (s, setting.firstSheet, 1, g, nx1, ny1);
    const __m256 noise = _mm256_div_ps (
        _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (kFirstOctave), octave0), _mm256_mul_ps (_mm256_set1_ps (kSecondOctave), octave1)),
        _mm256_set1_ps (kOctaves));
    const __m256 theta = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (noise, _mm256_set1_ps (0.5f)), _mm256_set1_ps (kTurn)),
                                        _mm256_load_ps (s.headings + g));
    const __m256 climbed = _mm256_add_ps (
        theta, _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (_mm256_set1_ps (-0.5f * kPi), theta), _mm256_set1_ps (kClimb)),
                              _mm256_set1_ps (setting.heat)));
    const __m256 climb = _mm256_castsi256_ps (_mm256_load_si256 (reinterpret_cast<const __m256i*> (s.climbs + g)));
    _mm256_store_ps (s.thetas + g, _mm256_or_ps (_mm256_and_ps (climb, climbed), _mm256_andnot_ps (climb, theta)));
}

// cosSinFour()'s two series for four angles in one register, each rounded once to a float.
ZELK_AVX2 inline void seriesFour (__m256d x, __m128i n, __m128& sine, __m128& cosine) noexcept
{
    const __m256d r = _mm256_sub_pd (x, _mm256_mul_pd (_mm256_cvtepi32_pd (n), _mm256_set1_pd (kQuarterTurn)));
    const __m256d x2 = _mm256_mul_pd (r, r);
    const __m256d x4 = _mm256_mul_pd (x2, x2), x3 = _mm256_mul_pd (x2, r);
    const __m256d c2 = _mm256_add_pd (_mm256_set1_pd (kCosine6), _mm256_mul_pd (x2, _mm256_set1_pd (kCosine8)));
    const __m256d s1 = _mm256_add_pd (_mm256_set1_pd (kSine5), _mm256_mul_pd (x2, _mm256_set1_pd (kSine7)));
    const __m256d c1 = _mm256_add_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (x2, _mm256_set1_pd (kCosine2)));
    const __m256d x5 = _mm256_mul_pd (x3, x2), x6 = _mm256_mul_pd (x4, x2);
    const __m256d s = _mm256_add_pd (r, _mm256_mul_pd (x3, _mm256_set1_pd (kSine3)));
    const __m256d c = _mm256_add_pd (c1, _mm256_mul_pd (x4, _mm256_set1_pd (kCosine4)));
    sine = _mm256_cvtpd_ps (_mm256_add_pd (s, _mm256_mul_pd (x5, s1)));
    cosine = _mm256_cvtpd_ps (_mm256_add_pd (c, _mm256_mul_pd (x6, c2)));
}

// cosSinFour() for eight angles.
ZELK_AVX2 inline void cosSinEight (__m256 angle, float* cosines, float* sines) noexcept
{
    const __m256i bits = _mm256_and_si256 (_mm256_castps_si256 (angle), _mm256_set1_epi32 (0x7fffffff));
    if (_mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (0x41000000), bits))) != 0xff)
    {
        cosSinFour (_mm256_castps256_ps128 (angle), cosines, sines);
        cosSinFour (_mm256_extractf128_ps (angle, 1), cosines + 4, sines + 4);
        return;
    }
    const __m256d low = _mm256_cvtps_pd (_mm256_castps256_ps128 (angle)), high = _mm256_cvtps_pd (_mm256_extractf128_ps (angle, 1));
    const __m256d toQuarters = _mm256_set1_pd (0x1.45F306DC9C883p+23);
    const __m256i scaled = _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm256_cvttpd_epi32 (_mm256_mul_pd (low, toQuarters))),
                                                    _mm256_cvttpd_epi32 (_mm256_mul_pd (high, toQuarters)), 1);
    const __m256i direct = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (0x3f400000), bits);
    const __m256i quarters = _mm256_andnot_si256 (direct, _mm256_srai_epi32 (_mm256_add_epi32 (scaled, _mm256_set1_epi32 (0x800000)), 24));
    __m128 sineLow, cosineLow, sineHigh, cosineHigh;
    seriesFour (low, _mm256_castsi256_si128 (quarters), sineLow, cosineLow);
    seriesFour (high, _mm256_extracti128_si256 (quarters, 1), sineHigh, cosineHigh);
    const __m256 sine = _mm256_insertf128_ps (_mm256_castps128_ps256 (sineLow), sineHigh, 1);
    const __m256 cosine = _mm256_insertf128_ps (_mm256_castps128_ps256 (cosineLow), cosineHigh, 1);
    const __m256i one = _mm256_set1_epi32 (1), two = _mm256_set1_epi32 (2);
    const __m256 swap = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (quarters, one), one));
    const __m256 sineSign = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_and_si256 (_mm256_add_epi32 (quarters, one), two), 30));
    const __m256 cosineSign = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_and_si256 (quarters, two), 30));
    const __m256 a = _mm256_xor_ps (sine, sineSign), b = _mm256_xor_ps (cosine, cosineSign);
    __m256 sineOut = _mm256_or_ps (_mm256_and_ps (swap, b), _mm256_andnot_ps (swap, a));
    __m256 cosineOut = _mm256_or_ps (_mm256_and_ps (swap, a), _mm256_andnot_ps (swap, b));
    const __m256 tiny = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (0x39800000), bits));
    sineOut = _mm256_or_ps (_mm256_and_ps (tiny, angle), _mm256_andnot_ps (tiny, sineOut));
    cosineOut = _mm256_or_ps (_mm256_and_ps (tiny, _mm256_set1_ps (1.0f)), _mm256_andnot_ps (tiny, cosineOut));
    _mm256_store_ps (sines, sineOut);
    _mm256_store_ps (cosines, cosineOut);
}

// stepFour() for the eight strands of the group at g; a strand past its last step stores nothing.
ZELK_AVX2 inline void stepEight (PackedStrands& s, const Scene& scene, int m, int g) noexcept
{
    alignas (32) float cosines[8], sines[8];
    cosSinEight (_mm256_load_ps (s.thetas + g), cosines, sines);
    const __m256 four = _mm256_set1_ps (4.0f);
    const __m256 x = _mm256_add_ps (_mm256_load_ps (s.xs + g), _mm256_mul_ps (_mm256_load_ps (cosines), four));
    const __m256 y = _mm256_add_ps (_mm256_load_ps (s.ys + g), _mm256_mul_ps (_mm256_load_ps (sines), four));
    _mm256_store_ps (s.xs + g, x);
    _mm256_store_ps (s.ys + g, y);
    const __m256i tears = _mm256_cmpeq_epi32 (_mm256_load_si256 (reinterpret_cast<const __m256i*> (s.glitchSteps + g)),
                                              _mm256_set1_epi32 (m));
    if (_mm256_movemask_epi8 (tears) != 0)
        for (int l = g; l < g + 8; ++l)
            if (s.glitchSteps[l] == m)
                s.ghosts[l] = scene.rowGlitch (s.ys[l]);
    if (m > s.groupLeast[g / 8])
    {
        for (int l = g; l < g + 8; ++l)
            if (m <= s.steps[l])
                s.outs[l][m] = { s.xs[l] + s.ghosts[l], s.ys[l] };
        return;
    }
    const __m256 shown = _mm256_add_ps (x, _mm256_load_ps (s.ghosts + g));
    // Strands g, g + 1 and g + 4, g + 5 in the first; g + 2, g + 3 and g + 6, g + 7 in the second.
    const __m256 first = _mm256_unpacklo_ps (shown, y), second = _mm256_unpackhi_ps (shown, y);
    const __m128 first0 = _mm256_castps256_ps128 (first), second0 = _mm256_castps256_ps128 (second);
    const __m128 first1 = _mm256_extractf128_ps (first, 1), second1 = _mm256_extractf128_ps (second, 1);
    _mm_storel_pi (reinterpret_cast<__m64*> (s.outs[g] + m), first0);
    _mm_storeh_pi (reinterpret_cast<__m64*> (s.outs[g + 1] + m), first0);
    _mm_storel_pi (reinterpret_cast<__m64*> (s.outs[g + 2] + m), second0);
    _mm_storeh_pi (reinterpret_cast<__m64*> (s.outs[g + 3] + m), second0);
    _mm_storel_pi (reinterpret_cast<__m64*> (s.outs[g + 4] + m), first1);
    _mm_storeh_pi (reinterpret_cast<__m64*> (s.outs[g + 5] + m), first1);
    _mm_storel_pi (reinterpret_cast<__m64*> (s.outs[g + 6] + m), second1);
    _mm_storeh_pi (reinterpret_cast<__m64*> (s.outs[g + 7] + m), second1);
}

// What setting up an anchor's strands reads (see Scene::buildFilaments()).
struct AnchorStrands
{
    std::uint32_t anchor = 0, seed = 0;
    int steps = 0;
    float w = 0.0f, weight = 0.0f, reach = 0.0f, a = 0.0f, sinA = 0.0f, cosA = 0.0f;
    float originX = 0.0f, originY = 0.0f, heat = 0.0f;
    juce::Point<float>* points = nullptr; // its first strand's first point
    const NoiseSheet* sheets = nullptr;   // its two octaves' sheets
    const float* firstSheet = nullptr;
};

// hash24() of eight values.
ZELK_AVX2 inline __m256 hashEight (__m256i v) noexcept
{
    const __m256i m = _mm256_mullo_epi32 (_mm256_xor_si256 (v, _mm256_srli_epi32 (v, 13)), _mm256_set1_epi32 ((int) mix));
    const __m256i bits = _mm256_xor_si256 (_mm256_and_si256 (m, _mm256_set1_epi32 (0xFFFFFF)), _mm256_srli_epi32 (m, 16));
    return _mm256_mul_ps (_mm256_cvtepi32_ps (bits), _mm256_set1_ps (1.0f / 16777216.0f));
}

ZELK_AVX2 inline __m256 hashEight (__m256i base, std::uint32_t offset) noexcept
{
    return hashEight (_mm256_add_epi32 (base, _mm256_set1_epi32 ((int) offset)));
}

// Strands k .. k + 7 of an anchor into the pack from lane `at` on, as buildFilaments() sets
// each up: the same hashes and the same arithmetic lane by lane, and each strand's first point.
// Strands past the anchor's last (`lanes` are its own) are written to the pack too, and are
// overwritten by the next anchor's or made repeats of the last; they store no point.
ZELK_AVX2 void setUpEight (PackedStrands& s, int at, int k, int lanes, const AnchorStrands& anchor, const Scene& scene) noexcept
{
    const __m256i ks = _mm256_add_epi32 (_mm256_set1_epi32 (k), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i base = _mm256_add_epi32 (_mm256_mullo_epi32 (ks, _mm256_set1_epi32 ((int) p4)), _mm256_set1_epi32 ((int) (anchor.anchor * p5)));
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 rA = hashEight (base, 2445500261u), rB = hashEight (base, 198677742u), rC = hashEight (base, 2644178003u);
    const __m256 bend = _mm256_mul_ps (_mm256_sub_ps (rC, half), _mm256_set1_ps (0.35f));
    const __m256 rE = hashEight (base, 397355484u);
    const __m256 along = _mm256_sub_ps (
        _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (rE, half), _mm256_set1_ps (0.42f)), _mm256_set1_ps (anchor.w)), half),
                       _mm256_set1_ps (anchor.weight)),
        _mm256_set1_ps (2.0f * (float) anchor.steps));
    const __m256 lateral = _mm256_mul_ps (_mm256_sub_ps (_mm256_add_ps (rA, rB), _mm256_set1_ps (1.0f)), _mm256_set1_ps (anchor.reach));
    const __m256 sinA = _mm256_set1_ps (anchor.sinA), cosA = _mm256_set1_ps (anchor.cosA);
    const __m256 x = _mm256_add_ps (_mm256_add_ps (_mm256_set1_ps (anchor.originX), _mm256_mul_ps (_mm256_set1_ps (-anchor.sinA), lateral)),
                                    _mm256_mul_ps (cosA, along));
    const __m256 y = _mm256_add_ps (_mm256_add_ps (_mm256_set1_ps (anchor.originY), _mm256_mul_ps (cosA, lateral)), _mm256_mul_ps (sinA, along));
    _mm256_storeu_ps (s.xs + at, x);
    _mm256_storeu_ps (s.ys + at, y);
    _mm256_storeu_ps (s.headings + at, _mm256_add_ps (bend, _mm256_set1_ps (anchor.a)));
    const __m256 climbs = _mm256_cmp_ps (hashEight (base, 596033226u), _mm256_set1_ps (0.3f * anchor.heat), _CMP_LT_OQ);
    _mm256_storeu_ps (reinterpret_cast<float*> (s.climbs + at), anchor.heat > 0.05f ? climbs : _mm256_setzero_ps());
    const __m256i tearing = _mm256_castps_si256 (_mm256_cmp_ps (hashEight (_mm256_add_epi32 (base, _mm256_set1_epi32 ((int) anchor.seed))),
                                                                half, _CMP_LT_OQ));
    const __m256i tearStep = _mm256_cvttps_epi32 (_mm256_mul_ps (hashEight (base, 794710968u), _mm256_set1_ps ((float) anchor.steps)));
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (s.glitchSteps + at), _mm256_blendv_epi8 (_mm256_set1_epi32 (-1), tearStep, tearing));
    _mm256_storeu_ps (s.ghosts + at, _mm256_setzero_ps());
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (s.steps + at), _mm256_set1_epi32 (anchor.steps));
    for (int octave = 0; octave < 2; ++octave)
    {
        const auto& sheet = anchor.sheets[octave];
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (s.sheetAt[octave] + at),
                             _mm256_set1_epi32 ((int) (&sheet.spans[0][0][0][0] - anchor.firstSheet)));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (s.firstXs[octave] + at), _mm256_set1_epi32 ((int) sheet.firstX));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (s.firstYs[octave] + at), _mm256_set1_epi32 ((int) sheet.firstY));
        _mm256_storeu_ps (s.depthWeights[octave] + at, _mm256_set1_ps (sheet.depth.weight));
        for (int l = 0; l < 8; ++l)
            s.sheets[octave][at + l] = &sheet;
    }
    const int count = anchor.steps + 1;
    for (int l = 0; l < 8; ++l)
        s.outs[at + l] = anchor.points + (l < lanes ? (k + l) * count : 0);
    // Each strand's first point, with its tear where it tears at once.
    for (int l = 0; l < lanes; ++l)
    {
        if (s.glitchSteps[at + l] == 0)
            s.ghosts[at + l] = scene.rowGlitch (s.ys[at + l]);
        s.outs[at + l][0] = { s.xs[at + l] + s.ghosts[at + l], s.ys[at + l] };
    }
}

// walkFour() for every anchor's strands at once, eight at a time: at each step the groups with
// strands still walking (a leading run of them, as the anchors go most steps first).
ZELK_AVX2 void walkEight (PackedStrands& s, const PackedSetting& setting, const Scene& scene) noexcept
{
    const int groups = s.lanes / 8;
    int walking = groups;
    for (int m = 1; groups > 0 && m <= s.groupMost[0]; ++m)
    {
        while (walking > 0 && s.groupMost[walking - 1] < m)
            --walking;
        for (int g = 0; g < walking * 8; g += 8)
            turnEight (s, setting, g);
        for (int g = 0; g < walking * 8; g += 8)
            stepEight (s, scene, m, g);
    }
}
  #undef ZELK_AVX2
 #endif
#endif
} // namespace

float Scene::rowGlitch (float y) const noexcept
{
    const float pictureHeight = std::max (bounds.getHeight(), 1.0f);
    const int cell = juce::jlimit (0, 23, (int) (y / pictureHeight * 24.0f));
    const float amp = juce::jlimit (0.0f, 1.5f, 0.08f * energy + flash);
    const auto n = (std::uint32_t) frame;
    const auto c = (std::uint32_t) cell;
    if (hash24 ((n / 2u) * p4 + c * p5 + 2842855745u) <= 0.35f * amp + 0.02f)
        return (50.0f * amp + 6.0f) * 2.0f * (hash24 (n * p4 + c * p5 + 2445500261u) - 0.5f);
    return 0.0f;
}

void Scene::advance (float width, float height, float dt, const EngineDisplay& display, float cutFlash,
                     const float* edgeSteps)
{
    const bool glass = display.engineBlend >= 0.5f;
    const bool held = display.frenoHold > 0.5f;
    const bool playing = display.running != 0;
    const int playStep = display.lanePos[0];
    const int page = playStep / 16;

    // 1. Bar targets: the EDGE steps of the playing page, the playing one lifted by the flash.
    float targets[kBars] {};
    for (int i = 0; i < kBars; ++i)
    {
        const int s = 16 * page + i;
        if (s >= 0 && s < idx::laneSteps && s < display.laneLength[0])
        {
            const float v = edgeSteps != nullptr ? edgeSteps[s] : 0.0f;
            const float lift = (s == playStep && playing) ? 0.2f + 0.25f * cutFlash : 0.0f;
            targets[i] = unitClamp (0.04f + 0.3f * v + lift);
        }
    }

    // 2. Energy and fractions.
    energy = glass ? (display.glowMode == 2 ? 0.35f * display.glowCurve + 0.25f : 0.25f) : 0.15f;
    horizonFraction = kHorizonFraction;
    sunFraction = kSunFraction;

    // 3. Bars rise fast and fall slowly. A step or a flash that is not a number leaves its bar
    // at rest: the strands and steps each bar grows are counted from it.
    for (int i = 0; i < kBars; ++i)
    {
        const float rate = targets[i] > bars[i] ? 12.0f : 2.5f;
        bars[i] += std::min (rate * dt, 1.0f) * (targets[i] - bars[i]);
        if (! std::isfinite (bars[i]))
            bars[i] = 0.0f;
    }

    // 4, 5. Time stands while FRENO holds; heat follows the flash and the resonance.
    if (! held)
        time += dt;
    heat += std::min (4.0f * dt, 1.0f) * (unitClamp (0.2f * cutFlash + 0.55f * display.glowCurve + 0.15f) - heat);

    // 6, 7.
    bounds = { 0.0f, 0.0f, width, height };
    horizon = std::round (kHorizonFraction * height);
    frame += 1;
    const float d = dt > 0.0f ? dt : 1.0f / 30.0f;

    // 8. Lightning on a sudden jump of the level.
    const float x = unitClamp (1.4f * display.peak);
    if (frame <= 2)
    {
        peakTrack = x;
    }
    else if (! held && x > 1.9f * peakTrack + 0.06f)
    {
        const float k = 0.5f * x + 0.5f;
        flash = std::max (flash, unitClamp (1.6f * energy) * k);
        if (random.next() < 0.25f * energy * k)
            strobe = 1.0f;
    }
    peakTrack += std::min (3.0f * d, 1.0f) * (x - peakTrack);
    flash = std::max (0.0f, flash - 2.5f * d);
    strobe = std::max (0.0f, strobe - 12.0f * d);

    // 9. Too small a picture keeps the last shapes.
    if (width >= 4.0f && height >= 4.0f)
    {
        shapesWidth = width;
        shapesHeight = height;
        shapesDue = true;
        if (! shapesOnRender)
            buildDueShapes();
    }

    // 10. The sun sits at the cut frequency on the picture's logarithmic axis.
    const float cutHz = std::isfinite (display.voice1.cutoffHz) ? display.voice1.cutoffHz : 1000.0f;
    const float t = juce::jlimit (0.05f, 0.95f, std::log10 (std::max (cutHz, 20.0f) / 20.0f) / 3.0f);
    sun = { width * t, kHorizonFraction * height - 3.0f };
}

void Scene::buildDueShapes()
{
    if (! shapesDue)
        return;
    shapesDue = false;
    buildFilaments (shapesWidth);
    buildTerrain (shapesWidth, shapesHeight);
}

void Scene::buildFilaments (float w)
{
    filaments.clear();
    // At most 40 strands of 31 points per anchor; the lists keep their room from frame to frame.
    filaments.reserve ((size_t) kBars * 40);
    filamentPoints.reserve ((size_t) kBars * 40 * 31);
    const std::uint32_t seedA = ((std::uint32_t) frame / 2u) * p2 + 3041533487u;
    const float noiseScale = 1.0f / (0.22f * w);

    // Each anchor's strands and steps, and where its points start. The list of points is sized
    // once: every point is written below, so the room it kept from the last frame is not cleared.
    int strandsOf[kBars], stepsOf[kBars], firstOf[kBars];
    int pointCount = 0;
    for (int i = 0; i < kBars; ++i)
    {
        const float v = unitClamp (bars[i]);
        strandsOf[i] = (int) (34.0f * v) + 6;
        stepsOf[i] = (int) (14.0f * v) + 16;
        firstOf[i] = pointCount;
        pointCount += strandsOf[i] * (stepsOf[i] + 1);
    }
    filamentPoints.resize ((size_t) pointCount);

#if defined(ZELK_WALK_EIGHT)
    // Where the processor has AVX2 every anchor's strands are walked together (see PackedStrands).
    const bool packedWalk = cpu::wideKernels();
    PackedStrands pack;
    int packStart[kBars] {};
    const float* firstSheet = &filamentSheets[0][0].spans[0][0][0][0];
    // The anchors are set up in the order of the pack, each writing whole groups of eight over
    // the start of the next.
    int order[kBars];
    for (int i = 0; i < kBars; ++i)
        order[i] = i;
    if (packedWalk)
    {
        std::stable_sort (order, order + kBars, [&] (int a, int b) { return stepsOf[a] > stepsOf[b]; });
        for (int n = 0; n < kBars; ++n)
        {
            packStart[order[n]] = pack.lanes;
            pack.lanes += juce::jlimit (0, kStrandsInStep, strandsOf[order[n]]);
        }
    }
#endif

    for (int n = 0; n < kBars; ++n)
    {
#if defined(ZELK_WALK_EIGHT)
        const int i = order[n];
#else
        const int i = n;
#endif
        const float ax = kAnchors[i][0], ay = kAnchors[i][1], weight = kAnchors[i][2];
        const float v = unitClamp (bars[i]);
        const auto ui = (std::uint32_t) i;

        const float r0 = hash24 (ui * p5 + 2915087782u);
        const int strands = strandsOf[i];
        const float a = (r0 - 0.5f) * 1.4f + 0.15f * std::sin (0.1f * time + (float) i);
        const float reach = 0.3f * horizon * (0.45f * weight + 0.1f) * (0.7f * v + 0.5f);
        const int steps = stepsOf[i];
        const juce::Point<float> origin { 0.5f * w + 0.42f * w * ax, 0.42f * horizon + 0.3f * horizon * ay };
        const float trunkWidth = 0.55f * v + 0.3f, branchWidth = 0.3f * v + 0.08f;
        const float sinA = std::sin (a), cosA = std::cos (a);
        const float noiseZ = 0.08f * time + 0.37f * (float) i;
        // The noise's depth is fixed per anchor: both octaves' lattice values around the
        // cluster are read from a sheet, kept while the cluster stays on the same cells.
        const float originX = origin.x * noiseScale, originY = kStretchY * origin.y * noiseScale;
        auto* kept = filamentSheets[i];
        kept[0].place (latticeAxis (originX).cell, latticeAxis (originY).cell, latticeAxis (noiseZ));
        kept[1].place (latticeAxis (kFine * originX + kFineShiftX).cell, latticeAxis (kFine * originY + kFineShiftY).cell,
                       latticeAxis (1.7f * noiseZ));

        // The strands are walked side by side, step by step: each point hangs on the one before,
        // so one strand alone is a chain of waits, while neighbouring strands are independent
        // (and four of them fill a vector).
        const int count = steps + 1;
        const int firstOfAnchor = firstOf[i];
        auto* points = filamentPoints.data();

#if defined(ZELK_WALK_EIGHT)
        if (packedWalk)
        {
            AnchorStrands setUp;
            setUp.anchor = ui;
            setUp.seed = seedA;
            setUp.steps = steps;
            setUp.w = w;
            setUp.weight = weight;
            setUp.reach = reach;
            setUp.a = a;
            setUp.sinA = sinA;
            setUp.cosA = cosA;
            setUp.originX = origin.x;
            setUp.originY = origin.y;
            setUp.heat = heat;
            setUp.points = points + firstOfAnchor;
            setUp.sheets = kept;
            setUp.firstSheet = firstSheet;
            const int own = juce::jlimit (0, kStrandsInStep, strands);
            for (int k = 0; k < own; k += 8)
                setUpEight (pack, packStart[i] + k, k, std::min (8, own - k), setUp, *this);
            continue;
        }
#endif

        for (int k0 = 0; k0 < strands; k0 += kStrandsInStep)
        {
            const int lanes = std::min (kStrandsInStep, strands - k0);
            StrandWalk walk[kStrandsInStep];

            for (int l = 0; l < lanes; ++l)
            {
                const int k = k0 + l;
                const std::uint32_t base = (std::uint32_t) k * p4 + ui * p5;
                const float rA = hash24 (base + 2445500261u), rB = hash24 (base + 198677742u), rC = hash24 (base + 2644178003u);
                const float bend = (rC - 0.5f) * 0.35f;
                const float rE = hash24 (base + 397355484u);
                const float along = (rE - 0.5f) * 0.42f * w * 0.5f * weight - 2.0f * (float) steps;
                const float lateral = (rA + rB - 1.0f) * reach;

                auto& strand = walk[l];
                strand.position = origin + juce::Point<float> (-sinA, cosA) * lateral + juce::Point<float> (cosA, sinA) * along;
                strand.heading = bend + a;
                strand.climb = heat > 0.05f && hash24 (base + 596033226u) < 0.3f * heat;
                strand.glitchStep = hash24 (seedA + base) < 0.5f ? (int) (hash24 (base + 794710968u) * (float) steps) : -1;
                strand.ghost = 0.0f;
                strand.out = points + firstOfAnchor + k * count;
                if (strand.glitchStep == 0)
                    strand.ghost = rowGlitch (strand.position.y);
                strand.out[0] = { strand.position.x + strand.ghost, strand.position.y };
            }

            // The walk reads a copy beside its own state, which the compiler keeps closer at hand.
            const NoiseSheet sheets[2] { kept[0], kept[1] };
#if defined(__SSE2__)
            StrandLanes lanesInStep;
            lanesInStep.lanes = lanes;
            static_assert (kStrandsInStep % 8 == 0, "the strands go eight at a time at most");
            for (int l = 0; l < ((lanes + 7) & ~7); ++l)
            {
                const auto& strand = walk[std::min (l, lanes - 1)];
                lanesInStep.xs[l] = strand.position.x;
                lanesInStep.ys[l] = strand.position.y;
                lanesInStep.headings[l] = strand.heading;
                lanesInStep.climbs[l] = strand.climb ? -1 : 0;
                lanesInStep.glitchSteps[l] = l < lanes ? strand.glitchStep : -1;
                lanesInStep.ghosts[l] = strand.ghost;
                lanesInStep.outs[l] = strand.out;
            }
            const WalkSetting setting { sheets, noiseScale, heat };
            walkFour (lanesInStep, setting, *this, steps);
            for (int l = 0; l < lanes; ++l)
                walk[l].ghost = lanesInStep.ghosts[l];
#else
            for (int m = 1; m <= steps; ++m)
            {
                for (int l = 0; l < lanes; ++l)
                {
                    auto& strand = walk[l];
                    auto& p = strand.position;
                    // Two octaves of noise at the strand's point: (0.5 first + 0.25 second) / 0.75.
                    const float nx = p.x * noiseScale, ny = kStretchY * p.y * noiseScale;
                    const float octave0 = sheets[0].at (latticeAxis (nx), latticeAxis (ny));
                    const float octave1 = sheets[1].at (latticeAxis (kFine * nx + kFineShiftX), latticeAxis (kFine * ny + kFineShiftY));
                    const float n = (kFirstOctave * octave0 + kSecondOctave * octave1) / kOctaves;
                    float theta = (n - 0.5f) * kTurn + strand.heading;
                    if (strand.climb)
                        theta += (-0.5f * kPi - theta) * kClimb * heat;
                    p += juce::Point<float> (std::cos (theta), std::sin (theta)) * 4.0f;
                    if (m == strand.glitchStep)
                        strand.ghost = rowGlitch (p.y);
                    strand.out[m] = { p.x + strand.ghost, p.y };
                }
            }
#endif

            for (int l = 0; l < lanes; ++l)
            {
                const int k = k0 + l;
                filaments.push_back ({ firstOfAnchor + k * count, count, (k % 9 == 0) ? trunkWidth : branchWidth,
                                       std::abs (walk[l].ghost) > 4.0f });
            }
        }
    }

#if defined(ZELK_WALK_EIGHT)
    if (! packedWalk || pack.lanes == 0)
        return;
    // The last group is made whole with repeats of the last strand, which never tear nor store.
    const int strandCount = pack.lanes;
    pack.lanes = (strandCount + 7) & ~7;
    for (int l = strandCount; l < pack.lanes; ++l)
    {
        const int last = strandCount - 1;
        pack.xs[l] = pack.xs[last];
        pack.ys[l] = pack.ys[last];
        pack.headings[l] = pack.headings[last];
        pack.climbs[l] = pack.climbs[last];
        pack.glitchSteps[l] = -1;
        pack.ghosts[l] = pack.ghosts[last];
        pack.steps[l] = 0;
        pack.outs[l] = pack.outs[last];
        for (int octave = 0; octave < 2; ++octave)
        {
            pack.sheets[octave][l] = pack.sheets[octave][last];
            pack.sheetAt[octave][l] = pack.sheetAt[octave][last];
            pack.firstXs[octave][l] = pack.firstXs[octave][last];
            pack.firstYs[octave][l] = pack.firstYs[octave][last];
            pack.depthWeights[octave][l] = pack.depthWeights[octave][last];
        }
    }
    for (int g = 0; g < pack.lanes / 8; ++g)
    {
        const auto* steps = pack.steps + 8 * g;
        pack.groupMost[g] = *std::max_element (steps, steps + 8);
        pack.groupLeast[g] = *std::min_element (steps, steps + 8);
    }
    walkEight (pack, PackedSetting { firstSheet, noiseScale, heat }, *this);

    for (int i = 0; i < kBars; ++i)
    {
        const float v = unitClamp (bars[i]);
        const float trunkWidth = 0.55f * v + 0.3f, branchWidth = 0.3f * v + 0.08f;
        const int count = stepsOf[i] + 1;
        for (int k = 0; k < std::min (strandsOf[i], kStrandsInStep); ++k)
            filaments.push_back ({ firstOf[i] + k * count, count, (k % 9 == 0) ? trunkWidth : branchWidth,
                                   std::abs (pack.ghosts[packStart[i] + k]) > 4.0f });
    }
#endif
}

namespace
{
#if defined(__SSE2__)
// One terrain row's points on their way: where each lies (x), how far out from the middle (e),
// the bar it follows (k) and how far from that bar's middle, then its hill, its spike and its
// bar's random height.
struct TerrainRowWork
{
    static constexpr int points = Scene::kTerrainPoints;
    static_assert (points % 8 == 0, "the points go four and eight at a time");
    alignas (32) float xs[points], es[points], hills[points], spikes[points], r3s[points];
    alignas (32) std::int32_t ks[points];
};

struct TerrainRowSetting
{
    float w, t, yRow, shift, depth;
};

void placeTerrainFour (TerrainRowWork& a, const TerrainRowSetting& row) noexcept
{
    const __m128 wFour = _mm_set1_ps (row.w), halfW = _mm_set1_ps (0.5f * row.w), one = _mm_set1_ps (1.0f);
    const __m128 spread = _mm_set1_ps (terrainShape::kSpreadNear * row.t + terrainShape::kSpreadBase), half = _mm_set1_ps (0.5f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (int j = 0; j < TerrainRowWork::points; j += 4)
    {
        const __m128 u = _mm_div_ps (_mm_cvtepi32_ps (_mm_setr_epi32 (j, j + 1, j + 2, j + 3)), _mm_set1_ps ((float) (TerrainRowWork::points - 1)));
        const __m128 x = _mm_add_ps (halfW, _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (u, half), wFour), spread));
        const __m128 off = _mm_and_ps (_mm_sub_ps (_mm_div_ps (_mm_mul_ps (_mm_set1_ps (2.0f), x), wFour), one), magnitude);
        // std::min (1, off): 1 unless off is below it (a NaN gives 1 too).
        const __m128 e = _mm_min_ps (off, one);
        const __m128 right = _mm_and_ps (_mm_cmpge_ps (x, halfW), _mm_set1_ps (8.0f));
        const __m128 p = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (8.0f), e), right), half);
        // roundToInt(): p lies within -0.5 .. 15.5, well inside the short way.
        const __m128i whole = _mm_cvttps_epi32 (p);
        const __m128 cut = _mm_sub_ps (p, _mm_cvtepi32_ps (whole));
        // (The masks are -1 where they hold: one up for a cut of a half or more, one down for
        // a cut of minus a half or less.)
        __m128i k = _mm_add_epi32 (_mm_sub_epi32 (whole, _mm_castps_si128 (_mm_cmpge_ps (cut, half))),
                                   _mm_castps_si128 (_mm_cmpge_ps (_mm_set1_ps (-0.5f), cut)));
        k = _mm_and_si128 (k, _mm_cmpgt_epi32 (k, _mm_setzero_si128()));
        const __m128i beyond = _mm_cmpgt_epi32 (k, _mm_set1_epi32 (15));
        k = _mm_or_si128 (_mm_and_si128 (beyond, _mm_set1_epi32 (15)), _mm_andnot_si128 (beyond, k));
        _mm_store_ps (a.xs + j, x);
        _mm_store_ps (a.es + j, e);
        _mm_store_ps (a.spikes + j, _mm_sub_ps (p, _mm_cvtepi32_ps (k))); // p - k, for now
        _mm_store_si128 (reinterpret_cast<__m128i*> (a.ks + j), k);
    }
}

void raiseTerrainFour (juce::Point<float>* out, const TerrainRowWork& a, const TerrainRowSetting& row) noexcept
{
    const __m128 lift = _mm_set1_ps ((terrainShape::kLiftNear * row.t + terrainShape::kLiftBase)), depthFour = _mm_set1_ps (row.depth);
    const __m128 yRowFour = _mm_set1_ps (row.yRow), shiftFour = _mm_set1_ps (row.shift);
    for (int j = 0; j < TerrainRowWork::points; j += 4)
    {
        const __m128 e = _mm_load_ps (a.es + j);
        const __m128 peak = _mm_mul_ps (_mm_add_ps (_mm_set1_ps (terrainShape::kPeakLeast), _mm_mul_ps (_mm_set1_ps (terrainShape::kPeakRandom), _mm_load_ps (a.r3s + j))),
                                        _mm_add_ps (_mm_set1_ps (terrainShape::kPeakMiddle), _mm_mul_ps (_mm_set1_ps (terrainShape::kPeakOut), e)));
        const __m128 rise = _mm_add_ps (_mm_mul_ps (peak, _mm_load_ps (a.spikes + j)), _mm_load_ps (a.hills + j));
        const __m128 y = _mm_sub_ps (yRowFour, _mm_mul_ps (_mm_mul_ps (rise, lift), depthFour));
        const __m128 x = _mm_add_ps (_mm_load_ps (a.xs + j), shiftFour);
        _mm_storeu_ps (&out[j].x, _mm_unpacklo_ps (x, y));
        _mm_storeu_ps (&out[j + 2].x, _mm_unpackhi_ps (x, y));
    }
}

 #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  #define ZELK_TERRAIN_EIGHT 1
  #define ZELK_TERRAIN_AVX2 __attribute__ ((target ("avx2")))

// The same two loops eight points at a time where the processor has AVX2: every value is
// worked out by the same operations in the same order (no fused multiply-adds), so the points
// end on the same bits.
ZELK_TERRAIN_AVX2 void placeTerrainEight (TerrainRowWork& a, const TerrainRowSetting& row) noexcept
{
    const __m256 wEight = _mm256_set1_ps (row.w), halfW = _mm256_set1_ps (0.5f * row.w), one = _mm256_set1_ps (1.0f);
    const __m256 spread = _mm256_set1_ps (terrainShape::kSpreadNear * row.t + terrainShape::kSpreadBase), half = _mm256_set1_ps (0.5f);
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    for (int j = 0; j < TerrainRowWork::points; j += 8)
    {
        const __m256i js = _mm256_add_epi32 (_mm256_set1_epi32 (j), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 u = _mm256_div_ps (_mm256_cvtepi32_ps (js), _mm256_set1_ps ((float) (TerrainRowWork::points - 1)));
        const __m256 x = _mm256_add_ps (halfW, _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (u, half), wEight), spread));
        const __m256 off = _mm256_and_ps (_mm256_sub_ps (_mm256_div_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), x), wEight), one), magnitude);
        const __m256 e = _mm256_min_ps (off, one);
        const __m256 right = _mm256_and_ps (_mm256_cmp_ps (x, halfW, _CMP_GE_OS), _mm256_set1_ps (8.0f));
        const __m256 p = _mm256_sub_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (8.0f), e), right), half);
        const __m256i whole = _mm256_cvttps_epi32 (p);
        const __m256 cut = _mm256_sub_ps (p, _mm256_cvtepi32_ps (whole));
        __m256i k = _mm256_add_epi32 (_mm256_sub_epi32 (whole, _mm256_castps_si256 (_mm256_cmp_ps (cut, half, _CMP_GE_OS))),
                                      _mm256_castps_si256 (_mm256_cmp_ps (_mm256_set1_ps (-0.5f), cut, _CMP_GE_OS)));
        k = _mm256_min_epi32 (_mm256_max_epi32 (k, _mm256_setzero_si256()), _mm256_set1_epi32 (15));
        _mm256_store_ps (a.xs + j, x);
        _mm256_store_ps (a.es + j, e);
        _mm256_store_ps (a.spikes + j, _mm256_sub_ps (p, _mm256_cvtepi32_ps (k)));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (a.ks + j), k);
    }
}

ZELK_TERRAIN_AVX2 void raiseTerrainEight (juce::Point<float>* out, const TerrainRowWork& a, const TerrainRowSetting& row) noexcept
{
    const __m256 lift = _mm256_set1_ps ((terrainShape::kLiftNear * row.t + terrainShape::kLiftBase)), depthEight = _mm256_set1_ps (row.depth);
    const __m256 yRowEight = _mm256_set1_ps (row.yRow), shiftEight = _mm256_set1_ps (row.shift);
    for (int j = 0; j < TerrainRowWork::points; j += 8)
    {
        const __m256 e = _mm256_load_ps (a.es + j);
        const __m256 peak = _mm256_mul_ps (_mm256_add_ps (_mm256_set1_ps (terrainShape::kPeakLeast), _mm256_mul_ps (_mm256_set1_ps (terrainShape::kPeakRandom), _mm256_load_ps (a.r3s + j))),
                                           _mm256_add_ps (_mm256_set1_ps (terrainShape::kPeakMiddle), _mm256_mul_ps (_mm256_set1_ps (terrainShape::kPeakOut), e)));
        const __m256 rise = _mm256_add_ps (_mm256_mul_ps (peak, _mm256_load_ps (a.spikes + j)), _mm256_load_ps (a.hills + j));
        const __m256 y = _mm256_sub_ps (yRowEight, _mm256_mul_ps (_mm256_mul_ps (rise, lift), depthEight));
        const __m256 x = _mm256_add_ps (_mm256_load_ps (a.xs + j), shiftEight);
        // x, y pairs: the unpacks pair the points within each half, the permutes put the halves in order.
        const __m256 low = _mm256_unpacklo_ps (x, y), high = _mm256_unpackhi_ps (x, y);
        _mm256_storeu_ps (&out[j].x, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (&out[j + 4].x, _mm256_permute2f128_ps (low, high, 0x31));
    }
}
  #undef ZELK_TERRAIN_AVX2
 #endif
#endif
} // namespace

void Scene::buildTerrain (float w, float height)
{
    terrain.resize ((size_t) kTerrainRows);
    const float phase = 0.6f * time - std::floor (0.6f * time);
    const int scroll = (int) std::floor (0.6f * time);
    const float depth = height - horizon;

    for (int r = 0; r < kTerrainRows; ++r)
    {
        auto& row = terrain[(size_t) r];
        row.resize ((size_t) kTerrainPoints);
        const float t = (phase + (float) r) / (float) kTerrainRows;
        const float yRow = horizon + (depth + 30.0f) * t * t;
        const float shift = rowGlitch (yRow);
        const auto travelled = (std::uint32_t) (r - scroll);

        // The hills' noise depends only on the point and the row's distance travelled: a row
        // keeps its values while it scrolls towards the viewer.
        auto& memo = terrainNoise[(size_t) (travelled % (std::uint32_t) kTerrainNoiseRows)];
        if (! memo.valid || memo.travelled != (int) travelled)
        {
            for (int j = 0; j < kTerrainPoints; ++j)
            {
                const float u = (float) j / (float) (kTerrainPoints - 1);
                memo.roughness[(size_t) j] = std::pow (fractalNoiseInline (4.0f * u, 0.3f * (float) (r - scroll), 3.1f, 3), 1.6f);
            }
            memo.travelled = (int) travelled;
            memo.valid = true;
        }
        const float* roughness = memo.roughness;

#if defined(__SSE2__)
        // Several points at a time, each worked out as below: where they lie, how far out (e)
        // and which bar they follow, then the library's curves point by point, then their heights.
        TerrainRowWork work;
        const TerrainRowSetting setting { w, t, yRow, shift, depth };
 #if defined(ZELK_TERRAIN_EIGHT)
        const bool wide = cpu::wideKernels();
        if (wide)
            placeTerrainEight (work, setting);
        else
 #endif
            placeTerrainFour (work, setting);
        // The bars' random heights for this row, one per bar.
        float barHashes[kBars];
        for (std::uint32_t k = 0; k < (std::uint32_t) kBars; ++k)
            barHashes[k] = hash24 (k * p5 + travelled * p4 + 1925410063u);
        // The hill of each point, (1.5 e^1.8 + 0.06) times its roughness, and its spike, half
        // its bar times exp (-5 off^2): the library's curves in loops of their own, the rest four
        // points at a time.
        alignas (16) float powers[kTerrainPoints], curves[kTerrainPoints];
        for (int j = 0; j < kTerrainPoints; ++j)
        {
            // 1 to any power is 1: beyond the picture's sides e is 1.
            const float e = work.es[j];
            powers[j] = e < 1.0f ? std::pow (e, 1.8f) : 1.0f;
        }
        for (int j = 0; j < kTerrainPoints; j += 4)
        {
            const __m128 off = _mm_load_ps (work.spikes + j);
            _mm_store_ps (curves + j, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (-5.0f), off), off));
        }
        for (float& curve : curves)
            curve = std::exp (curve);
        for (int j = 0; j < kTerrainPoints; j += 4)
        {
            const __m128 hill = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.5f), _mm_load_ps (powers + j)), _mm_set1_ps (0.06f));
            _mm_store_ps (work.hills + j, _mm_mul_ps (hill, _mm_loadu_ps (roughness + j)));
        }
        for (int j = 0; j < kTerrainPoints; ++j)
        {
            const int k = work.ks[j];
            work.spikes[j] = 0.5f * bars[k] * curves[j];
            work.r3s[j] = barHashes[k];
        }
 #if defined(ZELK_TERRAIN_EIGHT)
        if (wide)
            raiseTerrainEight (row.data(), work, setting);
        else
 #endif
            raiseTerrainFour (row.data(), work, setting);
#else
        for (int j = 0; j < kTerrainPoints; ++j)
        {
            const float u = (float) j / (float) (kTerrainPoints - 1);
            const float x = 0.5f * w + (u - 0.5f) * w * (terrainShape::kSpreadNear * t + terrainShape::kSpreadBase);
            const float e = std::min (1.0f, std::abs (2.0f * x / w - 1.0f));
            const float hill = (1.5f * std::pow (e, 1.8f) + 0.06f) * roughness[j];
            const float p = 8.0f * e + (x >= 0.5f * w ? 8.0f : 0.0f) - 0.5f;
            const int k = juce::jlimit (0, 15, roundToInt (p));
            const float spike = 0.5f * bars[k] * std::exp (-5.0f * (p - (float) k) * (p - (float) k));
            const float r3 = hash24 ((std::uint32_t) k * p5 + travelled * p4 + 1925410063u);
            const float y = yRow
                            - ((terrainShape::kPeakLeast + terrainShape::kPeakRandom * r3)
                                   * (terrainShape::kPeakMiddle + terrainShape::kPeakOut * e) * spike
                               + hill)
                                  * (terrainShape::kLiftNear * t + terrainShape::kLiftBase) * depth;
            row[(size_t) j] = { x + shift, y };
        }
#endif
    }
}
} // namespace zelk::tornavel::ui
