// The scene's tick: the bars, the energy and the lightning, the filaments walked through the
// noise and the terrain scrolling towards the viewer, all from the display block and the clock.
#include "ui/Scene.h"

#include "ui/SceneMath.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel::ui
{
namespace
{
using namespace sceneHash;
using namespace sceneNoise;
using sceneMath::kPi;
using sceneMath::unitClamp;

constexpr float kHorizonFraction = 0.72f;
constexpr float kSunFraction = 0.17f;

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
    // The walked position leaves out the ghost offset. Points written to out are position plus
    // ghost, so a glitch shifts what is drawn without bending the path that follows.
    juce::Point<float> position;
    float heading = 0.0f;
    bool climb = false;
    // Point index from which the strand is drawn shifted, or -1 for none. The step loop starts at
    // 1, so a value of 0 has to be handled where the strand is set up.
    int glitchStep = -1;
    float ghost = 0.0f;
    juce::Point<float>* out = nullptr;
};
constexpr int kStrandsInStep = 8;
} // namespace

// Sideways shift for a height y. The picture is cut into 24 bands and two hashes of band and frame
// decide whether a band jumps and how far, so points in one band move together within a frame.
float Scene::rowGlitch (float y) const noexcept
{
    // The floor of 1 keeps the division defined while the picture has no height. Heights above or
    // below the picture fall into the first or last band.
    const float pictureHeight = std::max (bounds.getHeight(), 1.0f);
    const int cell = juce::jlimit (0, 23, (int) (y / pictureHeight * 24.0f));
    const float amp = juce::jlimit (0.0f, 1.5f, 0.08f * energy + flash);
    const auto n = (std::uint32_t) frame;
    const auto c = (std::uint32_t) cell;
    // The gate hashes frame / 2, so a band stays chosen for two frames, while the distance below
    // hashes the frame itself and changes between them. With energy 0.25 and no flash, amp is
    // 0.02: the threshold is 0.027 and the shift reaches about 7 units either way.
    if (hash24 ((n / 2u) * p4 + c * p5 + 2842855745u) <= 0.35f * amp + 0.02f)
        return (50.0f * amp + 6.0f) * 2.0f * (hash24 (n * p4 + c * p5 + 2445500261u) - 0.5f);
    return 0.0f;
}

// The order of the steps matters: energy feeds the lightning, and bars, heat, time, horizon and
// frame must be settled before the shapes are built from them. edgeSteps may be null, which counts
// as zeros; otherwise it must cover the first lane's length up to 64.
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
        // Bar i shows step i of the playing page: at step 37 the page is 2 and the bars stand for
        // steps 32 to 47. Bars beyond the lane's length keep target 0 and sink away.
        const int s = 16 * page + i;
        if (s >= 0 && s < 64 && s < display.laneLength[0])
        {
            // A full step that is not playing gives 0.04 + 0.3 = 0.34; while it plays with a full
            // cutFlash it gives 0.79.
            const float v = edgeSteps != nullptr ? edgeSteps[s] : 0.0f;
            const float lift = (s == playStep && playing) ? 0.2f + 0.25f * cutFlash : 0.0f;
            targets[i] = unitClamp (0.04f + 0.3f * v + lift);
        }
    }

    // 2. Energy and fractions.
    energy = glass ? (display.glowMode == 2 ? 0.35f * display.glowCurve + 0.25f : 0.25f) : 0.15f;
    horizonFraction = kHorizonFraction;
    sunFraction = kSunFraction;

    // 3. Bars rise fast and fall slowly.
    for (int i = 0; i < kBars; ++i)
    {
        const float rate = targets[i] > bars[i] ? 12.0f : 2.5f;
        // Capping the factor at 1 makes a long frame land on the target instead of overshooting
        // it. At 30 frames a second a bar closes 40% of the gap when rising and about 8% when
        // falling.
        bars[i] += std::min (rate * dt, 1.0f) * (targets[i] - bars[i]);
    }

    // 4, 5. Time stands while FRENO holds; heat follows the flash and the resonance.
    if (! held)
        time += dt;
    // Heat keeps moving during a hold, unlike time. It settles at 0.15 with no flash and no glow
    // and aims no higher than 0.9; the filaments use it to choose and steer climbing strands.
    heat += std::min (4.0f * dt, 1.0f) * (unitClamp (0.2f * cutFlash + 0.55f * display.glowCurve + 0.15f) - heat);

    // 6, 7.
    bounds = { 0.0f, 0.0f, width, height };
    horizon = std::round (kHorizonFraction * height);
    frame += 1;
    // A zero or negative dt counts as a thirtieth of a second here, so the level tracker and the
    // flashes still move on.
    const float d = dt > 0.0f ? dt : 1.0f / 30.0f;

    // 8. Lightning on a sudden jump of the level.
    const float x = unitClamp (1.4f * display.peak);
    // The first frames take the level as it is, so a scene that opens on loud sound does not read
    // it as a jump.
    if (frame <= 2)
    {
        peakTrack = x;
    }
    else if (! held && x > 1.9f * peakTrack + 0.06f)
    {
        // k runs from just above 0.5 to 1 with the level. At energy 0.25 and full level the flash
        // becomes 0.4; max keeps a stronger flash that is still fading.
        const float k = 0.5f * x + 0.5f;
        flash = std::max (flash, unitClamp (1.6f * energy) * k);
        if (random.next() < 0.25f * energy * k)
            strobe = 1.0f;
    }
    // The tracker follows after the comparison, since moving it first would shrink the very jump
    // being looked for. From a tracked 0.2 the level has to pass 0.44 to strike.
    peakTrack += std::min (3.0f * d, 1.0f) * (x - peakTrack);
    // Both fall at a constant rate, a full flash in 0.4 seconds and a full strobe in a twelfth.
    // The fall already applies in the tick that struck, so at 30 frames a second a new strobe
    // leaves as 0.6.
    flash = std::max (0.0f, flash - 2.5f * d);
    strobe = std::max (0.0f, strobe - 12.0f * d);

    // 9. Too small a picture keeps the last shapes.
    if (width >= 4.0f && height >= 4.0f)
    {
        shapesWidth = width;
        shapesHeight = height;
        // With shapesOnRender set the tick just marks the shapes as due, and buildDueShapes has to
        // be called before drawing. Several ticks before that call cost one build, made from the
        // latest state.
        shapesDue = true;
        if (! shapesOnRender)
            buildDueShapes();
    }

    // 10. The sun sits at the cut frequency on the picture's logarithmic axis.
    const float cutHz = std::isfinite (display.voice1.cutoffHz) ? display.voice1.cutoffHz : 1000.0f;
    // The axis spans three decades from 20 to 20000: a cut at 1000 gives log10(50) / 3, about 0.57
    // of the width. The limits keep the sun off the picture's sides.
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

// Walks each cluster's strands through the noise into one flat point list; filaments stores start
// index and count, not pointers. w must be above zero because the noise scale divides by it, which
// the size check in advance ensures.
void Scene::buildFilaments (float w)
{
    filaments.clear();
    filamentPoints.clear();
    // At most 40 strands of 31 points per anchor; the lists keep their room from frame to frame.
    filaments.reserve ((size_t) kBars * 40);
    filamentPoints.reserve ((size_t) kBars * 40 * 31);
    // Halving the frame number keeps the same strands glitching for two frames.
    const std::uint32_t seedA = ((std::uint32_t) frame / 2u) * p2 + 3041533487u;
    const float noiseScale = 1.0f / (0.22f * w);
    NoiseSheet sheets[2];

    for (int i = 0; i < kBars; ++i)
    {
        const float ax = kAnchors[i][0], ay = kAnchors[i][1], weight = kAnchors[i][2];
        // The clamp also bounds the counts below to 40 strands and 30 steps, the figures the
        // reserved room is based on.
        const float v = unitClamp (bars[i]);
        const auto ui = (std::uint32_t) i;

        // Seeds built from the anchor and strand numbers alone keep a cluster's layout steady
        // between frames; the bars, time and heat are what move it.
        const float r0 = hash24 (ui * p5 + 2915087782u);
        const int strands = (int) (34.0f * v) + 6;
        const float a = (r0 - 0.5f) * 1.4f + 0.15f * std::sin (0.1f * time + (float) i);
        const float reach = 0.3f * horizon * (0.45f * weight + 0.1f) * (0.7f * v + 0.5f);
        const int steps = (int) (14.0f * v) + 16;
        const juce::Point<float> origin { 0.5f * w + 0.42f * w * ax, 0.42f * horizon + 0.3f * horizon * ay };
        const float trunkWidth = 0.55f * v + 0.3f, branchWidth = 0.3f * v + 0.08f;
        const float sinA = std::sin (a), cosA = std::cos (a);
        const float noiseZ = 0.08f * time + 0.37f * (float) i;
        // The noise's depth is fixed per anchor: both octaves' lattice values around the
        // cluster are read from a sheet.
        const float originX = origin.x * noiseScale, originY = 1.6f * origin.y * noiseScale;
        sheets[0].fill (latticeAxis (originX).cell, latticeAxis (originY).cell, latticeAxis (noiseZ));
        // The factors and offsets of the second octave must match those in the step loop, or its
        // points would be looked up around a different place than the sheet was filled for.
        sheets[1].fill (latticeAxis (2.03f * originX + 17.1f).cell, latticeAxis (2.03f * originY + 3.7f).cell,
                        latticeAxis (1.7f * noiseZ));

        // The strands are walked a few at a time in step: each point hangs on the one before,
        // so one strand alone is a chain of waits, while neighbouring strands are independent.
        const int count = steps + 1;
        const int firstOfAnchor = (int) filamentPoints.size();
        filamentPoints.resize ((size_t) (firstOfAnchor + strands * count));
        // The pointer is fetched after the resize, which may move the storage.
        auto* points = filamentPoints.data();

        for (int k0 = 0; k0 < strands; k0 += kStrandsInStep)
        {
            // The last group can be short: 13 strands are walked as 8 and then 5.
            const int lanes = std::min (kStrandsInStep, strands - k0);
            StrandWalk walk[kStrandsInStep];

            for (int l = 0; l < lanes; ++l)
            {
                const int k = k0 + l;
                const std::uint32_t base = (std::uint32_t) k * p4 + ui * p5;
                const float rA = hash24 (base + 2445500261u), rB = hash24 (base + 198677742u), rC = hash24 (base + 2644178003u);
                const float bend = (rC - 0.5f) * 0.35f;
                const float rE = hash24 (base + 397355484u);
                // Each step moves 4 units, so starting back by 2 units a step centres the strand
                // on its anchor: 30 steps begin 60 units behind.
                const float along = (rE - 0.5f) * 0.42f * w * 0.5f * weight - 2.0f * (float) steps;
                // The sum of two hashes crowds the strands towards the middle of the cluster and
                // thins them at its sides.
                const float lateral = (rA + rB - 1.0f) * reach;

                auto& strand = walk[l];
                strand.position = origin + juce::Point<float> (-sinA, cosA) * lateral + juce::Point<float> (cosA, sinA) * along;
                strand.heading = bend + a;
                // The strand's hash is fixed, so rising heat adds climbers while those already
                // climbing stay so. Below 0.05 none climb.
                strand.climb = heat > 0.05f && hash24 (base + 596033226u) < 0.3f * heat;
                strand.glitchStep = hash24 (seedA + base) < 0.5f ? (int) (hash24 (base + 794710968u) * (float) steps) : -1;
                strand.ghost = 0.0f;
                strand.out = points + firstOfAnchor + k * count;
                if (strand.glitchStep == 0)
                    strand.ghost = rowGlitch (strand.position.y);
                strand.out[0] = { strand.position.x + strand.ghost, strand.position.y };
            }

            for (int m = 1; m <= steps; ++m)
            {
                for (int l = 0; l < lanes; ++l)
                {
                    auto& strand = walk[l];
                    auto& p = strand.position;
                    // Two octaves of noise: (0.5 first + 0.25 second) / 0.75.
                    const float nx = p.x * noiseScale, ny = 1.6f * p.y * noiseScale;
                    const float octave0 = sheets[0].at (latticeAxis (nx), latticeAxis (ny));
                    const float octave1 = sheets[1].at (latticeAxis (2.03f * nx + 17.1f), latticeAxis (2.03f * ny + 3.7f));
                    const float n = (0.5f * octave0 + 0.25f * octave1) / 0.75f;
                    // The noise is centred on 0.5, so it turns the strand up to 1.6 radians either
                    // side of its heading. A climber is then pulled towards -pi / 2, straight up
                    // where y grows downwards.
                    float theta = (n - 0.5f) * 3.2f + strand.heading;
                    if (strand.climb)
                        theta += (-0.5f * kPi - theta) * 0.55f * heat;
                    p += juce::Point<float> (std::cos (theta), std::sin (theta)) * 4.0f;
                    // Points from this step to the strand's end share the same shift, which shows
                    // as a break in the line.
                    if (m == strand.glitchStep)
                        strand.ghost = rowGlitch (p.y);
                    strand.out[m] = { p.x + strand.ghost, p.y };
                }
            }

            for (int l = 0; l < lanes; ++l)
            {
                const int k = k0 + l;
                filaments.push_back ({ firstOfAnchor + k * count, count, (k % 9 == 0) ? trunkWidth : branchWidth,
                                       std::abs (walk[l].ghost) > 4.0f });
            }
        }
    }
}

// Rows run from the horizon at r = 0 to the viewer. bars, flash and horizon are read as the last
// tick left them.
void Scene::buildTerrain (float w, float height)
{
    terrain.resize ((size_t) kTerrainRows);
    // At time 5.5 the distance is 3.3: phase 0.3 and scroll 3. When phase wraps to 0, scroll grows
    // by one and row r + 1 takes over the place and the seed row r had, so nothing jumps.
    const float phase = 0.6f * time - std::floor (0.6f * time);
    const int scroll = (int) std::floor (0.6f * time);
    const float depth = height - horizon;

    for (int r = 0; r < kTerrainRows; ++r)
    {
        auto& row = terrain[(size_t) r];
        row.resize ((size_t) kTerrainPoints);
        const float t = (phase + (float) r) / (float) kTerrainRows;
        // Squaring t packs the rows near the horizon and spreads them near the viewer; the extra
        // 30 units carry the nearest rows past the bottom edge.
        const float yRow = horizon + (depth + 30.0f) * t * t;
        const float shift = rowGlitch (yRow);
        const auto travelled = (std::uint32_t) (r - scroll);

        // The hills' noise depends only on the point and the row's distance travelled: a row
        // keeps its values while it scrolls towards the viewer.
        auto& memo = terrainNoise[(size_t) (travelled % (std::uint32_t) kTerrainNoiseRows)];
        // r - scroll goes negative and wraps as unsigned, and several distances share a slot, so
        // the stored distance must be compared before the values are reused.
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

        for (int j = 0; j < kTerrainPoints; ++j)
        {
            const float u = (float) j / (float) (kTerrainPoints - 1);
            // Rows widen from 0.9 of the width at the horizon to 2.5 widths near the viewer, so
            // their ends lie outside the picture up close.
            const float x = 0.5f * w + (u - 0.5f) * w * (1.6f * t + 0.9f);
            const float e = std::min (1.0f, std::abs (2.0f * x / w - 1.0f));
            const float hill = (1.5f * std::pow (e, 1.8f) + 0.06f) * roughness[j];
            // Each half runs through eight bars, 0 to 7 from the middle to the left and 8 to 15
            // from the middle to the right. At x = 0.8 w, e is 0.6 and p is 12.3, so bar 12 shapes
            // the spike.
            const float p = 8.0f * e + (x >= 0.5f * w ? 8.0f : 0.0f) - 0.5f;
            // At the right edge p is 15.5 and would round to 16, one past the last bar.
            const int k = juce::jlimit (0, 15, (int) std::round (p));
            const float spike = 0.5f * bars[k] * std::exp (-5.0f * (p - (float) k) * (p - (float) k));
            const float r3 = hash24 ((std::uint32_t) k * p5 + travelled * p4 + 1925410063u);
            const float y = yRow - ((0.4f + 0.6f * r3) * (0.2f + 0.8f * e) * spike + hill) * (0.55f * t + 0.05f) * depth;
            row[(size_t) j] = { x + shift, y };
        }
    }
}
} // namespace zelk::tornavel::ui
