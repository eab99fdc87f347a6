/*
 * Draws small human, garment and beast figures as shaded capsules and stores them as animation
 * records. An action and frame number become a pose, the pose becomes joints, and the joints
 * become capsules and eye marks. A canvas projects these for one of five directions, keeps the
 * nearest surface per pixel and encodes the result as runs of palette indices. Garments, hair and
 * the sword are built on the same joints as the body and are cut against the depth of a human body
 * drawn in the same pose, so their frames line up with the body's when overlaid. Palette index 0
 * means an empty pixel throughout.
 */
#include "testkit/datakit/demo_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace datakit::demo {

namespace {

    // ---- Palette: ramps of 16 (grey: 31) shades -------------------------------------------------------

    constexpr int kGrey = 0; // levels 1..31: the hue-able clothes
    // From here each ramp owns 16 consecutive entries, so the bases step by 16 and kEye takes the
    // first entry after the last ramp (112 + 16 = 128). A base moved closer would overwrite its
    // neighbour's shades.
    constexpr int kSkin = 32;
    constexpr int kHairBrown = 48;
    constexpr int kHorse = 64;
    constexpr int kWolf = 80;
    constexpr int kSteel = 96;
    constexpr int kDark = 112;
    constexpr uint8_t kEye = 128;

    // Packs five bits per channel with red highest, clamping first so an out-of-range channel
    // cannot spill into its neighbour. Rgb(31, 24, 18) gives 31744 + 768 + 18 = 32530.
    uint16_t Rgb(int r, int g, int b)
    {
        return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
    }

    std::vector<uint16_t> FigurePalette()
    {
        // Entry 0 stays zero and is never used as a colour, because the canvas reads index 0 as an
        // empty pixel.
        std::vector<uint16_t> p(256, 0);
        for (int i = 1; i < 32; ++i)
            p[static_cast<size_t>(kGrey + i)] = Rgb(i, i, i);
        // Scales a full colour from 35 percent up to its full strength over 16 entries, truncating
        // each channel. The darkest skin entry is (10, 8, 6), from 31, 24 and 18 times 0.35.
        auto ramp = [&](int base, int r, int g, int b) {
            for (int i = 0; i < 16; ++i) {
                const double k = 0.35 + 0.65 * i / 15.0;
                p[static_cast<size_t>(base + i)]
                    = Rgb(static_cast<int>(r * k), static_cast<int>(g * k), static_cast<int>(b * k));
            }
        };
        ramp(kSkin, 31, 24, 18);
        ramp(kHairBrown, 16, 10, 5);
        ramp(kHorse, 24, 15, 8);
        ramp(kWolf, 20, 18, 15);
        ramp(kSteel, 26, 27, 31);
        ramp(kDark, 9, 7, 6);
        p[kEye] = Rgb(2, 2, 4);
        return p;
    }

    // ---- Skeletons in 3-D, projected for the five stored directions -----------------------------------

    struct Vec3 {
        double f; // forward
        double s; // to the figure's right
        double u; // up
    };

    // A linear map from the ground plane to the screen. Height is not part of it: one unit up is
    // one pixel up in every direction.
    struct Projection {
        // fx and fy are the screen x and y moved per unit forward, sx and sy per unit to the
        // figure's right. The y part also serves as depth, since a point lower on the ground is
        // nearer the viewer.
        double fx, fy, sx, sy;
    };

    // Facing toward the viewer, down-left, left, up-left and away; y squashed by half.
    constexpr Projection kProjections[5] = {
        { 0.0, 0.5, -1.0, 0.0 },
        { -0.707, 0.354, -0.707, -0.354 },
        { -1.0, 0.0, 0.0, -0.5 },
        { -0.707, -0.354, 0.707, -0.354 },
        { 0.0, -0.5, 1.0, 0.0 },
    };

    constexpr int kCanvasWidth = 112;
    constexpr int kCanvasHeight = 120;
    // The figure's ground origin lands on this pixel in every direction, which keeps frames of
    // different actions and garments aligned. The rows below it leave room for feet and fallen
    // bodies that reach toward the viewer.
    constexpr int kAnchorX = 56;
    constexpr int kAnchorY = 112;

    // A capsule between two points, or a sphere when both points are the same. The radius is in
    // canvas pixels and is the same in every direction.
    struct Part {
        Vec3 a;
        Vec3 b;
        double radius;
        int ramp; // first palette entry of the part's ramp; kGrey parts take levels 1..31
        // The number of shades the lighting is spread over. A smaller size on a grey part makes it
        // darker overall, as with the body's 22 against the shirt's 28.
        int rampSize = 16;
        // Clothes: drawn only where they are not behind the body.
    };

    // A single pixel drawn after all the parts, used for the eyes.
    struct Mark {
        Vec3 at;
        uint8_t index;
    };

    struct Figure {
        std::vector<Part> parts;
        std::vector<Mark> marks;
    };

    class Canvas {
    public:
        // Starting the depth at minus infinity lets the first part on a pixel win, and makes an
        // empty body pixel never hide a garment.
        Canvas()
            : index_(static_cast<size_t>(kCanvasWidth * kCanvasHeight), 0)
            , depth_(static_cast<size_t>(kCanvasWidth * kCanvasHeight), -std::numeric_limits<double>::infinity())
        {
        }

        // Draws the parts with a depth test; with `over` set only where they are not behind what the
        // canvas already holds in its depth (the body under the clothes), without changing that depth.
        void Draw(const Figure& figure, const Projection& p, const std::vector<double>* under)
        {
            for (const Part& part : figure.parts)
                DrawPart(part, p, under);
            for (const Mark& mark : figure.marks) {
                double x, y, d;
                Project(mark.at, p, x, y, d);
                const int px = static_cast<int>(std::lround(x));
                const int py = static_cast<int>(std::lround(y));
                if (px < 0 || py < 0 || px >= kCanvasWidth || py >= kCanvasHeight)
                    continue;
                const size_t i = static_cast<size_t>(py * kCanvasWidth + px);
                // A mark only recolours a pixel that is already painted, and may lie up to 6
                // behind the surface there, because the stored depth includes the head's bulge.
                // Facing away, a standing man's eyes have depth -2.9, which reaches 3.1, but the
                // back of the head is at about 3.5 or more, so they stay hidden. Facing the viewer
                // they reach 8.9 and show.
                if (d + 6.0 >= depth_[i] && index_[i] != 0)
                    index_[i] = mark.index;
            }
        }
        // The body's depth as the reference for its garments. It refers into this canvas, which
        // must outlive the garment's Draw call.
        const std::vector<double>& Depth() const { return depth_; }

        // The canvas as frame runs anchored at (kAnchorX, kAnchorY), with the frame's tight box.
        AnimFrameSpec Encode() const
        {
            // The box starts inside out, so the first painted pixel sets all four sides. Right and
            // bottom are exclusive. A canvas with nothing painted keeps left at 112 and right at 0
            // and returns a default frame without runs.
            int left = kCanvasWidth, right = 0, top = kCanvasHeight, bottom = 0;
            for (int y = 0; y < kCanvasHeight; ++y)
                for (int x = 0; x < kCanvasWidth; ++x)
                    if (index_[static_cast<size_t>(y * kCanvasWidth + x)]) {
                        left = std::min(left, x);
                        right = std::max(right, x + 1);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y + 1);
                    }
            AnimFrameSpec encoded;
            if (left >= right)
                return encoded;
            // The centre ties the cropped box back to the anchor: centreX counts from the left
            // edge to it, centreY from the bottom edge down to it, negative when pixels lie below.
            // A box from x 40 to 72 and y 50 to 115 gives centre (16, -3) and size 32 x 65.
            encoded.centreX = static_cast<int16_t>(kAnchorX - left);
            encoded.centreY = static_cast<int16_t>(kAnchorY - bottom);
            encoded.width = static_cast<int16_t>(right - left);
            encoded.height = static_cast<int16_t>(bottom - top);
            ByteWriter out;
            for (int y = top; y < bottom; ++y) {
                int x = left;
                while (x < right) {
                    while (x < right && !index_[static_cast<size_t>(y * kCanvasWidth + x)])
                        ++x;
                    const int start = x;
                    while (x < right && index_[static_cast<size_t>(y * kCanvasWidth + x)])
                        ++x;
                    // Only happens when the rest of the row is empty, and keeps a run of length
                    // zero from being written.
                    if (x == start)
                        continue;
                    // Run positions are relative to the anchor and kept as ten-bit two's
                    // complement. A run starting at x 50 stores -6 as 1018, and row 60 stores -52
                    // as 972. The length has the low 12 bits, ample for at most 112 pixels.
                    const uint32_t xo = static_cast<uint32_t>(start - kAnchorX) & 0x3FF;
                    const uint32_t yo = static_cast<uint32_t>(y - kAnchorY) & 0x3FF;
                    out.U32((xo << 22) | (yo << 12) | static_cast<uint32_t>(x - start));
                    for (int i = start; i < x; ++i)
                        out.U8(index_[static_cast<size_t>(y * kCanvasWidth + i)]);
                }
            }
            // The end marker. Its top ten bits read as 511, while offsets here stay within -56 to
            // 55, so no real run header can equal it.
            out.U32(0x7FFF7FFF);
            encoded.runs = out.Take();
            return encoded;
        }

    private:
        // Height changes y but not depth, so a raised hand is sorted by where it is over the
        // ground. Facing the viewer, the point 4 forward and 30 up lands at x 56, depth 2 and y
        // 112 + 2 - 30 = 84.
        static void Project(const Vec3& v, const Projection& p, double& x, double& y, double& depth)
        {
            x = kAnchorX + p.fx * v.f + p.sx * v.s;
            depth = p.fy * v.f + p.sy * v.s;
            y = kAnchorY + depth - v.u;
        }

        // Fills one capsule by finding, for each pixel of its clipped bounding box, the nearest
        // point of the projected axis. Pixels further away than the radius are skipped, and the
        // rest get a rounded surface raised toward the viewer.
        void DrawPart(const Part& part, const Projection& p, const std::vector<double>* under)
        {
            double ax, ay, ad, bx, by, bd;
            Project(part.a, p, ax, ay, ad);
            Project(part.b, p, bx, by, bd);
            const double r = part.radius;
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - r)));
            const int x1 = std::min(kCanvasWidth - 1, static_cast<int>(std::ceil(std::max(ax, bx) + r)));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r)));
            const int y1 = std::min(kCanvasHeight - 1, static_cast<int>(std::ceil(std::max(ay, by) + r)));
            const double vx = bx - ax, vy = by - ay;
            const double len2 = vx * vx + vy * vy;
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const double px = x + 0.5 - ax, py = y + 0.5 - ay;
                    // t is the position along the axis, 0 at a and 1 at b, and clamping it rounds
                    // off the ends. A sphere, or a part seen end on, can have no projected length;
                    // t is then 0, which avoids a division by zero.
                    const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
                    const double dx = px - t * vx, dy = py - t * vy;
                    const double d2 = dx * dx + dy * dy;
                    if (d2 > r * r)
                        continue;
                    // The height of the round surface above the axis: the full radius in the
                    // middle, zero at the rim. It feeds both the depth and the light.
                    const double h = std::sqrt(r * r - d2);
                    const double depth = ad + t * (bd - ad) + h;
                    const size_t i = static_cast<size_t>(y * kCanvasWidth + x);
                    // With a body given, only the body can hide a pixel, and only if it is more
                    // than 0.75 in front, which stops snug cloth from breaking up. Garment parts
                    // are not tested against each other, so a later part paints over an earlier
                    // one and their order in BuildHuman matters. Without a body the nearest part
                    // wins, and at equal depth the later one.
                    if (under) {
                        if ((*under)[i] > depth + 0.75)
                            continue;
                    } else if (depth_[i] > depth) {
                        continue;
                    }
                    // Lit from the upper left and from the viewer.
                    const double light
                        = 0.35 + 0.65 * std::clamp((-0.45 * dx - 0.55 * dy) / r * 0.5 + h / r * 0.7, 0.0, 1.0);
                    // Light starts at 0.35, so a 16-shade part goes no darker than level 5 (5.6
                    // truncated) and a 22-shade grey part no darker than 7. The clamp keeps the
                    // index inside its ramp: grey counts levels 1 to rampSize, the others stop at
                    // rampSize - 1. Grey must not reach level 0, as that would punch a hole in the
                    // figure.
                    const int levels = part.rampSize;
                    const int level
                        = std::clamp(static_cast<int>(light * levels), 1, levels - (part.ramp == kGrey ? 0 : 1));
                    index_[i] = static_cast<uint8_t>(part.ramp + level);
                    if (!under)
                        depth_[i] = depth;
                }
            }
        }

        // One palette index per pixel, row by row, with 0 for empty.
        std::vector<uint8_t> index_;
        // Depth of the nearest surface per pixel, where larger is nearer the viewer. It stays at
        // minus infinity on a canvas that draws garments.
        std::vector<double> depth_;
    };

    // ---- Poses -----------------------------------------------------------------------------------------

    constexpr double kPi = 3.14159265358979;

    struct Pose {
        double stride = 0; // feet forward (+) and back
        double lift = 0; // how high the moving foot rises
        double armSwing = 0;
        double bob = 0; // the body rises and falls
        bool war = false;
        bool riding = false;
        double fall = 0; // 0 standing .. 1 lying
        int fallDirection = 1; // +1 backward, -1 forward (humans); to the side (beasts)
    };

    // Maps an action number to a pose; numbers without a case stand still. People and beasts
    // number their actions differently: 8 is a war stance for a human and a fall for a beast. The
    // phase divides by the frame count, not by one less, so the last frame leads into the first
    // without repeating it.
    Pose PoseOf(int action, int frame, int frames, bool human)
    {
        Pose pose;
        const double phase = frames > 1 ? 2 * kPi * frame / frames : 0;
        auto walk = [&](double amplitude) {
            // Stride follows the sine and lift the positive half of the cosine, so a foot is
            // raised only while it swings forward. The arms go against the legs, and the body bobs
            // once per step, twice per cycle.
            pose.stride = amplitude * std::sin(phase);
            pose.lift = 1.5 * std::max(0.0, std::cos(phase));
            pose.armSwing = -0.8 * amplitude * std::sin(phase);
            pose.bob = 0.8 * std::abs(std::sin(phase));
        };
        if (human) {
            switch (action) {
            case 0:
            case 1:
            case 15:
                walk(5);
                break;
            case 2:
            case 3:
                walk(8);
                break;
            case 7:
            case 8:
                pose.war = true;
                pose.stride = 3;
                break;
            case 21:
            case 22:
                // Runs from 0 to 1 over frames 0 to 5, so it depends on FramesOf giving the falls
                // six frames.
                pose.fall = frame / 5.0;
                pose.fallDirection = action == 21 ? 1 : -1;
                break;
            case 23:
            case 24:
                pose.riding = true;
                pose.bob = (action == 24 ? 2.0 : 1.0) * std::abs(std::sin(phase));
                break;
            case 25:
                pose.riding = true;
                break;
            default:
                break;
            }
        } else {
            switch (action) {
            case 0:
                walk(4);
                break;
            case 1:
                walk(7);
                break;
            case 8:
            case 12:
                pose.fall = frame / 5.0;
                pose.fallDirection = action == 8 ? 1 : -1;
                break;
            default:
                break;
            }
        }
        return pose;
    }

    // Turns a standing point into the falling one: humans fall backward or forward, beasts on their side.
    Vec3 Fallen(Vec3 v, const Pose& pose, bool human)
    {
        if (pose.fall <= 0)
            return v;
        // The turn about the ground origin stops at 98 percent of a right angle, about 88 degrees.
        // Points are then held at least 2 above the ground: a head at 0.8 forward and 56 up,
        // falling forward, would end at about 0.96 and is lifted to 2.
        const double a = pose.fall * kPi / 2 * 0.98;
        const double c = std::cos(a), s = std::sin(a);
        if (human) {
            const double f = v.f * c - pose.fallDirection * v.u * s;
            const double u = v.u * c + pose.fallDirection * v.f * s;
            return { f, v.s, std::max(u, 2.0) };
        }
        // A beast turns about its length instead, so forward positions stay put and a positive
        // direction lays it on its right side.
        const double side = v.s * c + pose.fallDirection * v.u * s;
        const double u = v.u * c - pose.fallDirection * v.s * s;
        return { v.f, side, std::max(u, 2.0) };
    }

    // The skeleton of a human with the given pose; `ride` raises the body onto a saddle.
    struct HumanJoints {
        // Index 0 is the right side and 1 the left.
        Vec3 hip[2], knee[2], foot[2], toe[2], shoulder[2], elbow[2], hand[2];
        Vec3 pelvis, chest, neck, head;
    };

    // Places the joints of an upright figure; the fall is applied later, in Add. Every human kind
    // uses these joints, so moving one moves body and garments together.
    HumanJoints HumanSkeleton(const Pose& pose)
    {
        HumanJoints j;
        // On foot the bob moves everything from the hips up while the feet stay on the ground. A
        // rider is raised whole, feet included, by 9 plus the bob.
        const double up = pose.riding ? 9 + pose.bob : pose.bob;
        for (int side = 0; side < 2; ++side) {
            const double s = side == 0 ? 1.0 : -1.0; // 0 right, 1 left
            const double step = side == 0 ? pose.stride : -pose.stride;
            // Picks the foot that is in front. With a positive stride that is the right one,
            // otherwise the left, including the left at stride 0.
            const double lift = (side == 0) == (pose.stride > 0) ? pose.lift : 0;
            j.hip[side] = { 0, 3.2 * s, 29 + up };
            if (pose.riding) {
                j.knee[side] = { 6, 7 * s, 25 + up };
                j.foot[side] = { 4, 7.5 * s, 13 + up };
                j.toe[side] = { 7, 7.5 * s, 13 + up };
            } else {
                // Widens the stance on top of the stride of 3 from PoseOf, putting the feet at 6
                // and -6.
                const double war = pose.war ? (side == 0 ? 3 : -3) : 0;
                j.foot[side] = { step + war, 3.5 * s, 2 + lift };
                j.knee[side] = { (step + war) * 0.5 + 1, 3.4 * s, 16 + lift * 0.5 };
                j.toe[side] = { step + war + 3, 3.5 * s, 1.5 + lift };
            }
            const double swing = side == 0 ? pose.armSwing : -pose.armSwing;
            j.shoulder[side] = { 0, 7 * s, 46 + up };
            // Only the right arm is raised in war, as it is the one that holds the sword.
            if (pose.war && side == 0) {
                j.elbow[side] = { 5, 9 * s, 42 + up };
                j.hand[side] = { 9, 8 * s, 46 + up };
            } else if (pose.riding) {
                j.elbow[side] = { 3, 8 * s, 38 + up };
                j.hand[side] = { 8, 5 * s, 35 + up };
            } else {
                j.elbow[side] = { swing * 0.5, 8.5 * s, 38 + up };
                j.hand[side] = { swing, 8.5 * s, 30 + up };
            }
        }
        j.pelvis = { 0, 0, 31 + up };
        j.chest = { 0, 0, 45 + up };
        j.neck = { 0.3, 0, 50 + up };
        j.head = { 0.8, 0, 56 + up };
        return j;
    }

    // Tilts both ends by the pose's fall before storing them, so the builders can work in upright
    // coordinates. Marks do not pass through here and must call Fallen themselves.
    void Add(Figure& fig, const Pose& pose, bool human, Vec3 a, Vec3 b, double r, int ramp, int rampSize = 16)
    {
        fig.parts.push_back({ Fallen(a, pose, human), Fallen(b, pose, human), r, ramp, rampSize });
    }

    // Builds one layer: a bare body or a single garment. Garments use larger radii than the limbs
    // they cover, such as 5.2 over the man's 4.6 torso and 2.8 over his 2.2 upper arm, so they
    // show around the body.
    Figure BuildHuman(FigureKind kind, const Pose& pose)
    {
        const HumanJoints j = HumanSkeleton(pose);
        Figure fig;
        auto add
            = [&](Vec3 a, Vec3 b, double r, int ramp, int size = 16) { Add(fig, pose, true, a, b, r, ramp, size); };
        auto limbs = [&](const Vec3* from, const Vec3* to, double r, int ramp, int size = 16) {
            for (int side = 0; side < 2; ++side)
                add(from[side], to[side], r, ramp, size);
        };
        switch (kind) {
        case FigureKind::Female:
            // Slimmer limbs and waist, wider hips, a smaller head; the joints are the man's, so
            // the same clothes fit.
            limbs(j.hip, j.knee, 2.4, kSkin);
            limbs(j.knee, j.foot, 2.0, kSkin);
            limbs(j.foot, j.toe, 1.6, kSkin);
            add(j.pelvis, { j.pelvis.f, 0, j.pelvis.u + 3 }, 5.6, kGrey, 22);
            // Two columns side by side make the torso wider than it is deep: about 11 across the
            // shoulders' line and 7.6 from front to back.
            add({ 0, 1.7, j.pelvis.u + 3 }, { 0, 1.7, j.chest.u }, 3.8, kSkin);
            add({ 0, -1.7, j.pelvis.u + 3 }, { 0, -1.7, j.chest.u }, 3.8, kSkin);
            add({ 0.6, 0, j.chest.u - 3 }, { 0.6, 0, j.chest.u - 1 }, 4.4, kGrey, 22);
            limbs(j.shoulder, j.elbow, 1.9, kSkin);
            limbs(j.elbow, j.hand, 1.7, kSkin);
            add(j.chest, j.neck, 1.9, kSkin);
            add(j.head, j.head, 5.1, kSkin);
            fig.marks.push_back({ Fallen({ j.head.f + 4.6, 1.8, j.head.u + 0.8 }, pose, true), kEye });
            fig.marks.push_back({ Fallen({ j.head.f + 4.6, -1.8, j.head.u + 0.8 }, pose, true), kEye });
            break;
        case FigureKind::Human:
            limbs(j.hip, j.knee, 2.6, kSkin);
            limbs(j.knee, j.foot, 2.3, kSkin);
            limbs(j.foot, j.toe, 1.8, kSkin);
            add(j.pelvis, { j.pelvis.f, 0, j.pelvis.u + 3 }, 5.0, kGrey, 22);
            add({ 0, 2, j.pelvis.u + 2 }, { 0, 2, j.chest.u }, 4.6, kSkin);
            add({ 0, -2, j.pelvis.u + 2 }, { 0, -2, j.chest.u }, 4.6, kSkin);
            limbs(j.shoulder, j.elbow, 2.2, kSkin);
            limbs(j.elbow, j.hand, 2.0, kSkin);
            add(j.chest, j.neck, 2.2, kSkin);
            add(j.head, j.head, 5.6, kSkin);
            fig.marks.push_back({ Fallen({ j.head.f + 5.0, 2.0, j.head.u + 0.8 }, pose, true), kEye });
            fig.marks.push_back({ Fallen({ j.head.f + 5.0, -2.0, j.head.u + 0.8 }, pose, true), kEye });
            break;
        case FigureKind::Shirt:
            add({ 0, 2, j.pelvis.u + 1 }, { 0, 2, j.chest.u + 0.5 }, 5.2, kGrey, 28);
            add({ 0, -2, j.pelvis.u + 1 }, { 0, -2, j.chest.u + 0.5 }, 5.2, kGrey, 28);
            limbs(j.shoulder, j.elbow, 2.8, kGrey, 28);
            break;
        case FigureKind::Pants:
            add(j.pelvis, { j.pelvis.f, 0, j.pelvis.u + 3.5 }, 5.6, kGrey, 28);
            limbs(j.hip, j.knee, 3.1, kGrey, 28);
            // The trouser leg ends 80 percent of the way from knee to foot. Standing, that is 16 -
            // 0.8 * 14 = 4.8 up, just above the top of the shoe's axis at 4.5.
            for (int side = 0; side < 2; ++side) {
                const Vec3 ankle { j.knee[side].f + (j.foot[side].f - j.knee[side].f) * 0.8, j.foot[side].s,
                    j.knee[side].u + (j.foot[side].u - j.knee[side].u) * 0.8 };
                add(j.knee[side], ankle, 2.8, kGrey, 28);
            }
            break;
        case FigureKind::Shoes:
            limbs(j.foot, j.toe, 2.4, kGrey, 16);
            for (int side = 0; side < 2; ++side)
                add(j.foot[side], { j.foot[side].f, j.foot[side].s, j.foot[side].u + 2.5 }, 2.6, kGrey, 16);
            break;
        case FigureKind::Hair:
            add({ j.head.f - 0.9, 0, j.head.u + 1.2 }, { j.head.f - 1.6, 0, j.head.u - 3.5 }, 5.7, kHairBrown);
            break;
        case FigureKind::Hat:
            // The brim lies across the head. Six spheres then form the cone, shrinking from radius
            // 5.0 to 1.0 and leaning back 0.3 each; coming later, they paint over the brim.
            add({ j.head.f, -6.5, j.head.u + 4 }, { j.head.f, 6.5, j.head.u + 4 }, 1.6, kGrey, 24);
            for (int i = 0; i < 6; ++i) {
                const double u = j.head.u + 4.5 + i * 2.0;
                add({ j.head.f - 0.3 * i, 0, u }, { j.head.f - 0.3 * i, 0, u }, 5.0 - 0.8 * i, kGrey, 24);
            }
            break;
        case FigureKind::Sword: {
            const Vec3 hand = j.hand[0];
            // The blade points up and forward in war, and down and forward otherwise. The grip
            // reaches 3 to the opposite side of the hand, so its sign flips with the pose.
            const Vec3 tip
                = pose.war ? Vec3 { hand.f + 6, hand.s, hand.u + 20 } : Vec3 { hand.f + 7, hand.s, hand.u - 14 };
            add({ hand.f, hand.s, hand.u + (pose.war ? -3 : 3) }, hand, 1.2, kDark);
            add({ hand.f, hand.s - 3, hand.u + (pose.war ? 1 : -1) },
                { hand.f, hand.s + 3, hand.u + (pose.war ? 1 : -1) }, 1.1, kSteel);
            add(hand, tip, 1.1, kSteel);
            break;
        }
        case FigureKind::Robe:
            add({ 0, 0, j.pelvis.u }, { 0, 0, j.chest.u + 1 }, 6.4, kGrey, 26);
            // The skirt is a stack of spheres going down 3.6 at a time and growing by 0.35. From a
            // pelvis at 31 they sit at heights 30 to 4.8, with radii 6.0 to 8.45.
            for (int i = 0; i < 8; ++i) {
                const double u = j.pelvis.u - 1 - i * 3.6;
                if (u < 2)
                    break;
                add({ 0.3, 0, u }, { 0.3, 0, u }, 6.0 + i * 0.35, kGrey, 26);
            }
            limbs(j.shoulder, j.elbow, 3.0, kGrey, 26);
            break;
        default:
            break;
        }
        return fig;
    }

    // A horse or a wolf: `scale` sizes the body, the ramp colours it.
    Figure BuildBeast(const Pose& pose, double scale, int ramp, bool horse)
    {
        Figure fig;
        // Positions scale here and radii in add, so a smaller beast keeps its proportions, and its
        // stride, lift and bob shrink too.
        auto v = [&](double f, double s, double u) { return Vec3 { f * scale, s * scale, u * scale }; };
        auto add = [&](Vec3 a, Vec3 b, double r, int rmp) { Add(fig, pose, false, a, b, r * scale, rmp); };
        const double bob = pose.bob;
        const double legTop = horse ? 24 : 22;
        for (int side = 0; side < 2; ++side) {
            const double s = side == 0 ? 3.5 : -3.5;
            // The hind leg takes the opposite swing to the front leg on its side, so diagonal legs
            // move together. Whichever foot is ahead of its rest position gets the lift.
            const double swing = side == 0 ? pose.stride : -pose.stride;
            add(v(7, s, legTop + bob), v(7 + swing, s, 1 + (swing > 0 ? pose.lift : 0)), 2.0, ramp);
            add(v(-7, s, legTop + bob), v(-7 - swing, s, 1 + (swing < 0 ? pose.lift : 0)), 2.2, ramp);
        }
        add(v(-9, 0, 27 + bob), v(9, 0, 27 + bob), 7.0, ramp);
        add(v(8, 0, 30 + bob), v(13, 0, horse ? 40 : 35 + bob), horse ? 3.6 : 3.2, ramp);
        if (horse) {
            add(v(13.5, 0, 41 + bob), v(19, 0, 36 + bob), 3.1, ramp);
            add(v(8, 0, 34 + bob), v(12.5, 0, 43 + bob), 1.9, kDark);
            add(v(-10, 0, 30 + bob), v(-14, 0, 18 + bob), 1.6, kDark);
            add(v(13, 1.5, 45 + bob), v(13, 1.5, 45 + bob), 1.1, ramp);
            add(v(13, -1.5, 45 + bob), v(13, -1.5, 45 + bob), 1.1, ramp);
        } else {
            add(v(13, 0, 36 + bob), v(19, 0, 33 + bob), 2.8, ramp);
            add(v(12, 1.8, 40 + bob), v(12, 1.8, 40 + bob), 1.3, ramp);
            add(v(12, -1.8, 40 + bob), v(12, -1.8, 40 + bob), 1.3, ramp);
            add(v(-10, 0, 29 + bob), v(-15, 0, 23 + bob), 1.8, ramp);
        }
        return fig;
    }

    // Everything that is not a whole body counts as clothes, including hair and the sword. A new
    // body kind must be listed here, or it would be cut against the human body.
    bool IsClothes(FigureKind kind)
    {
        return kind != FigureKind::Human && kind != FigureKind::Female && kind != FigureKind::Horse
            && kind != FigureKind::Wolf;
    }

    // Must agree with PoseOf: a cycle may have any length, but the falls need six frames to end
    // lying down. Poses that do not move need just one.
    int FramesOf(FigureKind kind, int action)
    {
        const bool human = kind != FigureKind::Horse && kind != FigureKind::Wolf;
        if (human) {
            switch (action) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 15:
                return 10;
            case 21:
            case 22:
                return 6;
            case 23:
            case 24:
                return 5;
            default:
                return 1;
            }
        }
        switch (action) {
        case 0:
        case 1:
            return 5;
        case 8:
        case 12:
            return 6;
        default:
            return 1;
        }
    }

    // Renders one frame on a fresh canvas, so nothing carries over between frames. A direction
    // outside 0 to 4 is clamped to the nearest one.
    AnimFrameSpec RenderFrame(FigureKind kind, int action, int frame, int frames, int storedDirection)
    {
        const bool human = kind != FigureKind::Horse && kind != FigureKind::Wolf;
        const Pose pose = PoseOf(action, frame, frames, human);
        const Projection& p = kProjections[std::clamp(storedDirection, 0, 4)];
        Canvas canvas;
        if (kind == FigureKind::Horse) {
            canvas.Draw(BuildBeast(pose, 1.0, kHorse, true), p, nullptr);
        } else if (kind == FigureKind::Wolf) {
            canvas.Draw(BuildBeast(pose, 0.62, kWolf, false), p, nullptr);
        } else if (IsClothes(kind)) {
            // Clothes show only where the body under them does not stand in front.
            Canvas body;
            // Garments are always cut against the man's body, whoever wears them, so one set of
            // frames serves both genders. This body canvas only supplies depth; its pixels are not
            // encoded.
            body.Draw(BuildHuman(FigureKind::Human, pose), p, nullptr);
            canvas.Draw(BuildHuman(kind, pose), p, &body.Depth());
        } else {
            canvas.Draw(BuildHuman(kind, pose), p, nullptr);
        }
        return canvas.Encode();
    }

    // The entry layout: (first body, entries per body, base) of the low and the people layouts.
    int EntryIndex(int body, int action, int storedDirection)
    {
        // People take 175 entries each, 35 actions of 5 directions, and beasts 65, 13 actions of
        // 5. Body 400, action 4, direction 2 is entry 35022; body 200, action 8, direction 0 is
        // 22040. A larger action number would run into the next body's entries.
        if (body >= 400)
            return 35000 + (body - 400) * 175 + action * 5 + storedDirection;
        return 22000 + (body - 200) * 65 + action * 5 + storedDirection;
    }

} // namespace

// Renders all frames of an action in playing order for one stored direction and joins them with
// the common palette.
Bytes FigureRecord(FigureKind kind, int action, int storedDirection)
{
    const int frames = FramesOf(kind, action);
    std::vector<AnimFrameSpec> specs;
    for (int i = 0; i < frames; ++i)
        specs.push_back(RenderFrame(kind, action, i, frames, storedDirection));
    const std::vector<uint16_t> palette = FigurePalette();
    return AnimRecord(palette, specs);
}

// Fills the index in an order that matters for reading it: each body's own records first, then the
// entries that reuse them, with the elves after the people they borrow from.
void AddFigureAnimations(IdxMulPair& anim)
{
    struct Entry {
        FigureKind kind;
        int body;
    };
    const Entry people[]
        = { { FigureKind::Human, kHumanBody }, { FigureKind::Female, kFemaleBody }, { FigureKind::Shirt, kShirtAnim },
              { FigureKind::Pants, kPantsAnim }, { FigureKind::Shoes, kShoesAnim }, { FigureKind::Hair, kHairAnim },
              { FigureKind::Sword, kSwordAnim }, { FigureKind::Hat, kHatAnim }, { FigureKind::Robe, kRobeAnim } };
    // Actions with frames of their own, and the ones that show another's frames.
    const int humanActions[] = { 0, 2, 4, 7, 21, 22, 23, 24, 25 };
    // Each pair is the action to fill, then the action whose frames it shows. Sources must be in
    // humanActions, so that their records are set before they are shared.
    const std::pair<int, int> humanShared[] = { { 1, 0 }, { 15, 0 }, { 3, 2 }, { 8, 7 } };
    // Action 2 has no case in PoseOf, so it gives the beasts a single standing frame.
    const int beastActions[] = { 0, 1, 2, 8, 12 };
    auto addBody = [&](FigureKind kind, int body, const int* actions, size_t count, const std::pair<int, int>* shared,
                       size_t sharedCount) {
        for (size_t a = 0; a < count; ++a)
            for (int d = 0; d < 5; ++d)
                anim.Set(EntryIndex(body, actions[a], d), FigureRecord(kind, actions[a], d));
        for (size_t s = 0; s < sharedCount; ++s)
            for (int d = 0; d < 5; ++d)
                anim.Share(EntryIndex(body, shared[s].first, d), EntryIndex(body, shared[s].second, d));
    };
    for (const Entry& e : people)
        addBody(e.kind, e.body, humanActions, std::size(humanActions), humanShared, std::size(humanShared));
    // The elves: every entry of their body is the human's of their gender.
    constexpr int kPeopleActions = 35;
    // Goes through all 35 action slots of a people body, including those that humans have no
    // record for, rather than just the drawn actions.
    for (const auto& [elf, human] :
        { std::pair { kElfMaleBody, kHumanBody }, std::pair { kElfFemaleBody, kFemaleBody } })
        for (int action = 0; action < kPeopleActions; ++action)
            for (int d = 0; d < 5; ++d)
                anim.Share(EntryIndex(elf, action, d), EntryIndex(human, action, d));
    // The beasts share no actions, so the null list comes with a count of 0 and is not read.
    addBody(FigureKind::Horse, kHorseBody, beastActions, std::size(beastActions), nullptr, 0);
    addBody(FigureKind::Wolf, kWolfBody, beastActions, std::size(beastActions), nullptr, 0);
}

} // namespace datakit::demo
