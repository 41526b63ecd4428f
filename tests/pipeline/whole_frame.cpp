#include "tests/pipeline/whole_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/model/blur.h"
#include "tests/model/cell.h"
#include "tests/model/vertex.h"
#include "tests/support/fixtures.h"

namespace wholeframe {
namespace {

// The cell pass's float averages of an RGBA32F input agree with the model's within 1e-5 (the
// program tests hold the cell program to that): a cell whose average lies closer than that to a
// half level may be stored one level off in the RGBA8 cell map.
constexpr float kCellSlack = 1e-5f;
// The glow layers pass through half-float targets: the four blur passes for the bloom, one more
// for the rays. Each store may round differently from the model (llvmpipe rounds towards zero,
// the model to nearest), by at most one half-float step, which is at most 2^-10 of the stored
// value; the later passes and the final composite's linear reads are weighted averages, so after
// k stores the layer may differ by k x 2^-10 of its own value.
constexpr float kHalfStep = 1.0f / 1024.0f;
constexpr float kBloomStores = 4.0f;
constexpr float kRaysStores = 5.0f;
// Nearest reads closer than this (in texels) to a texel edge count as ties: far above the float
// rounding of the coordinates here (about 1e-5 texel), and above the 1/256 texel that a
// fixed-point texture address would resolve.
constexpr float kNearestMargin = 0.015f;

float& channel(model::Vec4& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : c == 2 ? v.z : v.w; }
int levelOf(float v) { return static_cast<int>(std::lround(v * 255.0f)); }

// A structured picture: blocks of random colour (a fifth of them bright enough for the bloom's
// bright-pass, some dark), a horizontal gradient and per-pixel noise, so cells differ from their
// neighbours (rim light) and lie at every level (dots, threshold, sparkles).
model::Image structuredPicture(const FrameCase& c) {
    progtest::Random random(0xf4a3e + c.width * 7 + c.usedWidth);
    constexpr int kBlockW = 9, kBlockH = 7;
    const int blocksX = (c.usedWidth + kBlockW - 1) / kBlockW, blocksY = (c.usedHeight + kBlockH - 1) / kBlockH;
    std::vector<model::Vec4> blocks;
    for (int i = 0; i < blocksX * blocksY; ++i) {
        const float kind = random.uniform(0.0f, 1.0f);
        const float level = kind < 0.2f   ? random.uniform(0.85f, 1.0f)
                            : kind < 0.4f ? random.uniform(0.0f, 0.1f)
                                          : random.uniform(0.1f, 0.85f);
        const float alphaChoice[5] = {0.0f, 0.35f, 0.7f, 0.995f, 1.0f};  // 0.995: keyed, though nearly opaque
        const float a = c.source == Source::Keyed ? alphaChoice[random.next() % 5] : 1.0f;
        blocks.emplace_back(level * random.uniform(0.7f, 1.0f), level * random.uniform(0.7f, 1.0f),
                            level * random.uniform(0.5f, 1.0f), a);
    }
    model::Image texture(c.allocWidth, c.allocHeight);  // transparent black outside the picture
    for (int y = 0; y < c.usedHeight; ++y)
        for (int x = 0; x < c.usedWidth; ++x) {
            const model::Vec4 b = blocks[(y / kBlockH) * blocksX + x / kBlockW];
            const float ramp = 0.15f * static_cast<float>(x) / static_cast<float>(c.usedWidth);
            auto value = [&](float v) {
                return std::fmin(std::fmax(v + ramp + random.uniform(-0.04f, 0.04f), 0.0f), 1.0f) * b.w;
            };
            texture.at(x, y) = model::Vec4(value(b.x), value(b.y), value(b.z), b.w);
        }
    if (c.edgePadded)
        for (int y = 0; y < c.allocHeight; ++y)
            for (int x = 0; x < c.allocWidth; ++x)
                texture.at(x, y) = texture.at(std::min(x, c.usedWidth - 1), std::min(y, c.usedHeight - 1));
    return texture;
}

// The texel a nearest read at texture coordinate t takes on an axis of `size` texels.
int nearestTexel(float t, int size) {
    return std::min(std::max(static_cast<int>(std::floor(t * static_cast<float>(size))), 0), size - 1);
}

// Moves single texels of an 8-bit picture by one level until no cell's four nearest taps sum to
// 2 modulo 4 levels on a colour channel: their average would lie exactly on a half level, stored
// either way by the GPU's float sum. Keeps colour at or below alpha (premultiplied).
void avoidHalfLevelCells(model::InputPicture& in, const model::Params& p, int W, int H) {
    const float cell = model::cellSize(p.dotSize, H);
    const model::IVec2 grid = model::cellGrid(W, H, cell);
    const model::CellUniforms u = model::cellPassUniforms(in, W, H, cell);
    model::Image& texture = in.texture;
    for (int round = 0; round < 4; ++round) {
        bool moved = false;
        for (int j = 0; j < grid.y; ++j)
            for (int i = 0; i < grid.x; ++i) {
                const std::array<model::Vec2, 4> taps = model::cellTaps(u, model::fragmentAt(i, j, grid.x, grid.y).uv);
                std::array<model::Vec4*, 4> texel;
                for (int k = 0; k < 4; ++k)
                    texel[k] =
                        &texture.at(nearestTexel(taps[k].x, texture.width), nearestTexel(taps[k].y, texture.height));
                for (int ch = 0; ch < 3; ++ch) {
                    int sum = 0;
                    for (model::Vec4* t : texel) sum += levelOf(channel(*t, ch));
                    if (sum % 4 != 2) continue;
                    for (int k = 0; k < 4; ++k) {
                        // A texel read twice by the cell would move the sum by two levels.
                        if (std::count(texel.begin(), texel.end(), texel[k]) != 1) continue;
                        const int v = levelOf(channel(*texel[k], ch));
                        const int step = v < levelOf(texel[k]->w) ? 1 : v > 0 ? -1 : 0;
                        if (step == 0) continue;
                        channel(*texel[k], ch) = static_cast<float>(v + step) / 255.0f;
                        moved = true;
                        break;
                    }
                }
            }
        if (!moved) break;
    }
}

// The picture alone, in a texture of its own size.
model::InputPicture tightPicture(const model::InputPicture& in) {
    model::InputPicture tight = in;
    tight.texture = model::Image(in.usedWidth, in.usedHeight);
    for (int y = 0; y < in.usedHeight; ++y)
        for (int x = 0; x < in.usedWidth; ++x) tight.texture.at(x, y) = in.texture.at(x, y);
    return tight;
}

// Cells whose float average lies within `slack` of a half level on a colour channel: the RGBA8
// cell map may store them either way (the GPU's float sum decides), so the model cannot know
// their stored value.
std::vector<bool> ambiguousCells(const model::FramePrep& prep, const model::InputPicture& in, float slack) {
    const model::Image raw = model::renderCellProgram(prep.cellUniforms, in.ref(), prep.cells.x, prep.cells.y);
    std::vector<bool> ambiguous(raw.texels.size(), false);
    for (size_t i = 0; i < raw.texels.size(); ++i) {
        const model::Vec4 t = raw.texels[i];
        for (float v : {t.x, t.y, t.z})
            if (model::quantizeUnorm8(v - slack) != model::quantizeUnorm8(v + slack)) ambiguous[i] = true;
    }
    return ambiguous;
}

// True when the nearest read at texture coordinate t lies within kNearestMargin of a texel edge
// inside an axis of `size` texels (reads beyond the outer edges clamp to the same texel).
bool nearTexelEdge(float t, int size) {
    const float x = t * static_cast<float>(size);
    const float edge = std::round(x);
    return edge >= 1.0f && edge <= static_cast<float>(size - 1) && std::fabs(x - edge) < kNearestMargin;
}

}  // namespace

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

model::Params caseParams(const FrameCase& c) {
    model::Params p;
    c.configure(p);
    return p;
}

model::InputPicture casePicture(const FrameCase& c, const model::Params& p) {
    model::InputPicture in;
    in.texture = structuredPicture(c);
    in.usedWidth = c.usedWidth;
    in.usedHeight = c.usedHeight;
    in.sampler = model::Sampler{model::Filter::Linear, model::Wrap::ClampToEdge};
    if (c.inputFormat == GL_RGBA8) {
        // The texture holds what the GPU reads from the bytes the host uploads.
        in.texture = model::quantizeRgba8(in.texture);
        in.sampler.filter = model::Filter::Nearest;
        avoidHalfLevelCells(in, p, c.width, c.height);
    }
    return in;
}

::testing::AssertionResult clearOfTies(const FrameCase& c, const model::Params& p, const model::InputPicture& in) {
    // Pixel centres clear of cell edges (and of the halo's half-cell glitter blocks): a centre on
    // an edge is assigned by the last bit of the division.
    const float cell = model::cellSize(p.dotSize, c.height);
    if (!progtest::centresClearOfEdges(c.width, cell, 1e-3f) || !progtest::centresClearOfEdges(c.height, cell, 1e-3f))
        return ::testing::AssertionFailure() << "pixel centres on the edges of cells of " << cell;
    if (p.haloRing > 0.0f) {
        const float block = std::fmax(cell * 0.5f, 1.0f);
        if (!progtest::centresClearOfEdges(c.width, block, 1e-3f) ||
            !progtest::centresClearOfEdges(c.height, block, 1e-3f))
            return ::testing::AssertionFailure() << "pixel centres on the edges of glitter blocks of " << block;
    }
    if (in.sampler.filter != model::Filter::Nearest) return ::testing::AssertionSuccess();

    const model::FramePrep prep = model::prepareFrame(in, p, c.width, c.height, kFirstFrameTime);
    const int aw = in.texture.width, ah = in.texture.height;
    const auto tie = [&](model::Vec2 t) { return nearTexelEdge(t.x, aw) || nearTexelEdge(t.y, ah); };
    for (int j = 0; j < prep.cells.y; ++j)
        for (int i = 0; i < prep.cells.x; ++i)
            for (model::Vec2 t :
                 model::cellTaps(prep.cellUniforms, model::fragmentAt(i, j, prep.cells.x, prep.cells.y).uv))
                if (tie(t))
                    return ::testing::AssertionFailure() << "a cell tap of cell " << i << ", " << j << " at " << t;
    if (prep.glowRan)
        for (int y = 0; y < prep.glow.y; ++y)
            for (int x = 0; x < prep.glow.x; ++x)
                for (model::Vec2 t :
                     model::blurTaps(prep.blurUniforms[0], model::fragmentAt(x, y, prep.glow.x, prep.glow.y).uv))
                    if (tie(t))
                        return ::testing::AssertionFailure()
                               << "a bright-pass tap of " << x << ", " << y << " at " << t;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const model::Vec2 t = model::fragmentAt(x, y, c.width, c.height).uv * prep.finalUniforms.maxUV;
            if (tie(t))
                return ::testing::AssertionFailure() << "the final read of pixel " << x << ", " << y << " at " << t;
        }
    return ::testing::AssertionSuccess();
}

SharedSession::SharedSession(const char* modulePath) {
    session = host::HostSession::open(modulePath, &openError);
    if (session) initialised = session->plugin().initialise() == FF_SUCCESS;
}

SharedSession::~SharedSession() {
    if (session && initialised) session->plugin().deinitialise();
}

void renderFrames(host::HostSession& session, const FrameCase& c, const model::Params& p, const model::InputPicture& in,
                  const std::function<void(int frame)>& beforeFrame, model::Image* out) {
    session.clearViolations();
    void* instance = session.instantiate(c.width, c.height, c.targetFormat);
    ASSERT_NE(instance, nullptr) << session.lastError();
    const std::array<float, 32> values = p.toFfgl();
    for (uint32_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(session.plugin().setParameterFloat(instance, i, values[i]), FF_SUCCESS) << "parameter " << i;
    // The padded case uploads the whole allocation, then records the picture's size as used.
    const int uploadWidth = c.edgePadded ? c.allocWidth : c.usedWidth;
    const int uploadHeight = c.edgePadded ? c.allocHeight : c.usedHeight;
    std::vector<float> floats;
    std::vector<uint8_t> bytes;
    for (int y = 0; y < uploadHeight; ++y)
        for (int x = 0; x < uploadWidth; ++x) {
            const model::Vec4 t = in.texture.at(x, y);
            for (float v : {t.x, t.y, t.z, t.w}) {
                floats.push_back(v);
                bytes.push_back(static_cast<uint8_t>(levelOf(v)));
            }
        }
    const bool bytesIn = c.inputFormat == GL_RGBA8;
    const GLenum filter = in.sampler.filter == model::Filter::Nearest ? GL_NEAREST : GL_LINEAR;
    host::InputTexture input;
    std::string error;
    ASSERT_TRUE(input.create(session.gl(), uploadWidth, uploadHeight, c.allocWidth, c.allocHeight, c.inputFormat,
                             bytesIn ? static_cast<const void*>(bytes.data()) : floats.data(), filter, GL_CLAMP_TO_EDGE,
                             &error))
        << error;
    FFGLTexture record = input.record();
    record.Width = static_cast<uint32_t>(c.usedWidth);
    record.Height = static_cast<uint32_t>(c.usedHeight);
    for (int frame = 0; frame < c.frames; ++frame) {
        if (beforeFrame) beforeFrame(frame);
        ASSERT_EQ(session.processFrame(instance, &record), FF_SUCCESS) << "frame " << frame;
    }
    *out = model::Image(c.width, c.height);
    if (c.targetFormat == GL_RGBA8) {
        const std::vector<uint8_t> stored = session.output(instance).readRgba8();
        for (size_t i = 0; i < out->texels.size(); ++i)
            out->texels[i] = model::Vec4(stored[i * 4] / 255.0f, stored[i * 4 + 1] / 255.0f, stored[i * 4 + 2] / 255.0f,
                                         stored[i * 4 + 3] / 255.0f);
    } else {
        const std::vector<float> stored = session.output(instance).readRgbaF();
        for (size_t i = 0; i < out->texels.size(); ++i)
            out->texels[i] = model::Vec4(stored[i * 4], stored[i * 4 + 1], stored[i * 4 + 2], stored[i * 4 + 3]);
    }
    EXPECT_EQ(session.deinstantiate(instance), FF_SUCCESS);
    input.release();
    // The session checked the context after every call: the host framebuffer and viewport are
    // back, nothing is left bound, no GL error is pending.
    EXPECT_TRUE(session.violations().empty()) << ::testing::PrintToString(session.violations());
}

bool Judgement::agrees() const {
    return result.smoothBad == 0 && result.agreement() >= rules.minAgreement &&
           result.tightAgreement() >= rules.minTightAgreement && result.smooth + result.hashed >= result.excluded;
}

Judgement judge(const FrameCase& c, const model::Params& p, const model::InputPicture& given, const model::Image& gpu,
                double T) {
    const model::InputPicture in = c.edgePadded ? tightPicture(given) : given;
    const model::FramePrep prep = model::prepareFrame(in, p, c.width, c.height, T);
    const std::vector<bool> ambiguous = ambiguousCells(prep, in, kCellSlack);
    const auto nearAmbiguousCell = [&](int, int, const model::FinalPixel& px) {
        // The dot reads its own cell, the rim its four neighbours, the sparkles all eight.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int i = std::min(std::max(px.cmap.x + dx, 0), prep.cells.x - 1);
                const int j = std::min(std::max(px.cmap.y + dy, 0), prep.cells.y - 1);
                if (ambiguous[static_cast<size_t>(j) * prep.cells.x + i]) return true;
            }
        return false;
    };
    // The rules for exact inputs (reasons with pixelcmp::exactInputRules): pixels near a cell
    // whose stored level is uncertain are excluded above, which leaves the glow layers, stored
    // at half precision inside the plugin, as the only inexact input. An 8-bit input is exact
    // too: the model reads the levels the GPU reads, at the same texels.
    Judgement j;
    const bool storedUnorm8 = c.targetFormat == GL_RGBA8;
    j.rules = storedUnorm8 ? pixelcmp::unorm8TargetRules() : pixelcmp::exactInputRules();
    j.rules.extraTolerance = [](const model::FinalPixel& px) {
        const auto maxChannel = [](model::Vec3 v) {
            return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        };
        return kHalfStep * (kBloomStores * maxChannel(px.bloom) + kRaysStores * maxChannel(px.rays));
    };
    const int palette = model::optionToInt(p.palette);
    j.result = pixelcmp::compareFinal(
        gpu,
        [&](int x, int y) {
            model::FinalPixel px = model::framePixel(prep, in, x, y);
            if (storedUnorm8)  // the target keeps the value clamped to 0..1
                px.out = model::Vec4(model::clamp(px.out.x, 0.0f, 1.0f), model::clamp(px.out.y, 0.0f, 1.0f),
                                     model::clamp(px.out.z, 0.0f, 1.0f), model::clamp(px.out.w, 0.0f, 1.0f));
            return px;
        },
        palette == 2 || palette == 8, j.rules, nearAmbiguousCell);
    return j;
}

void expectAgreement(const Judgement& j, const model::Image& gpu) {
    const pixelcmp::FinalComparison& r = j.result;
    EXPECT_EQ(r.smoothBad, 0) << r.summary();
    EXPECT_GE(r.agreement(), j.rules.minAgreement) << r.summary();
    EXPECT_GE(r.tightAgreement(), j.rules.minTightAgreement) << r.summary();
    EXPECT_GE(r.smooth + r.hashed, r.excluded) << r.summary();
    std::string first;
    EXPECT_EQ(pixelcmp::premultipliedViolations(gpu, &first), 0) << "channels above alpha:" << first;
    ::testing::Test::RecordProperty("summary", r.summary());
}

}  // namespace wholeframe
