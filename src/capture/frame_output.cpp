/*
 * Turns the screen picture into a frame of the asked size and brings its pixels to the CPU.
 * composeFrame() returns the target to read: the screen itself when it already has the right size,
 * otherwise the frame target after a blit or the box filter. startFrameRead() and takeFrame() form
 * a small queue steered by the counters started and taken. With pending reads its slots are the
 * two entries of reads, without them the single buffer readAtOnce. After a read from the frame
 * target the screen target is bound again.
 */
#include "capture/frame_output.h"

#include "capture/screen_readback.h"
#include "render/draw/draw.h"

namespace {

void drawBoxFiltered(const FrameOutput& output, const platform::FramebufferTarget& screen) {
    // The screen picture into the texture the filter reads.
    draw::bindFramebuffer(draw::FramebufferBinding::Read, screen.framebuffer);
    draw::readBuffer(draw::ColorBuffer::Attachment0);
    draw::bindTexture(output.pictureCopy);
    // Copies from the framebuffer bound for reading just above, so that binding and the read
    // buffer must be set first.
    draw::copyTexSubImage2D(0, 0, 0, 0, screen.width, screen.height);
    draw::drawBoxFiltered(output.filter, output.pictureCopy, output.supersample, output.pictureX, output.pictureY,
                          output.pictureWidth, output.pictureHeight, screen.width, screen.height);
}

}  // namespace

bool openFrameOutput(FrameOutput& output, int frameWidth, int frameHeight, int supersample,
                     const platform::FramebufferTarget& screen, std::string& error) {
    output = FrameOutput{};
    output.frameWidth = frameWidth;
    output.frameHeight = frameHeight;
    output.supersample = supersample;
    // With a 2880x2160 screen target, supersample 2 and a 1920x1080 frame, the picture is
    // 1440x1080 and lands at x = (1920 - 1440) / 2 = 240, y = 0, leaving 240 black columns on each
    // side.
    output.pictureWidth = screen.width / supersample;
    output.pictureHeight = screen.height / supersample;
    output.pictureX = (frameWidth - output.pictureWidth) / 2;
    output.pictureY = (frameHeight - output.pictureHeight) / 2;
    // Both reads or neither: one alone could not overlap anything.
    if (!draw::createPendingRead(output.reads[0], frameWidth, frameHeight, draw::PixelFormat::Rgb) ||
        !draw::createPendingRead(output.reads[1], frameWidth, frameHeight, draw::PixelFormat::Rgb)) {
        draw::deletePendingRead(output.reads[0]);
        draw::deletePendingRead(output.reads[1]);
    }
    // output.frame keeps framebuffer 0 here, which is how composeFrame() and rebindScreen() know
    // that the screen is read directly.
    if (supersample == 1 && frameWidth == screen.width && frameHeight == screen.height) return true;

    if (!platform::createFramebufferTarget(output.frame, frameWidth, frameHeight)) {
        error = "the GL driver cannot make a " + std::to_string(frameWidth) + "x" + std::to_string(frameHeight) +
                " frame";
        draw::bindFramebuffer(draw::FramebufferBinding::ReadAndDraw, screen.framebuffer);
        closeFrameOutput(output);
        return false;
    }
    draw::bindFramebuffer(draw::FramebufferBinding::ReadAndDraw, screen.framebuffer);
    if (supersample > 1) {
        if (!draw::createBoxFilter(output.filter, error)) {
            closeFrameOutput(output);
            return false;
        }
        // The texture state is saved around the set-up, so the show's own texture binding comes
        // back with popAttrib.
        draw::pushAttrib(draw::AttribGroup::Texture);
        draw::genTextures(1, &output.pictureCopy);
        draw::bindTexture(output.pictureCopy);
        draw::texParameter(draw::TexParam::MinFilter, draw::TexValue::Nearest);
        draw::texParameter(draw::TexParam::MagFilter, draw::TexValue::Nearest);
        draw::texParameter(draw::TexParam::WrapS, draw::TexValue::ClampToEdge);
        draw::texParameter(draw::TexParam::WrapT, draw::TexValue::ClampToEdge);
        // The null pointer reserves storage without filling it. drawBoxFiltered() copies the
        // screen picture in for each frame, so the size must match the screen target.
        draw::texImage2D(draw::InternalFormat::Rgba8, screen.width, screen.height, draw::PixelFormat::Rgba, nullptr);
        draw::popAttrib();
    }
    return true;
}

void closeFrameOutput(FrameOutput& output) {
    draw::deletePendingRead(output.reads[0]);
    draw::deletePendingRead(output.reads[1]);
    draw::deleteBoxFilter(output.filter);
    if (output.pictureCopy) draw::deleteTextures(1, &output.pictureCopy);
    platform::deleteFramebufferTarget(output.frame);
    output = FrameOutput{};
}

namespace {

// Places the current screen picture in the frame target, when the frame is not the screen
// picture itself; the picture to read is then the frame target's.
const platform::FramebufferTarget& composeFrame(FrameOutput& output, const platform::FramebufferTarget& screen) {
    // Nothing is drawn or bound in this case, so there is no state to restore.
    if (!output.frame.framebuffer) return screen;
    draw::pushAttrib(draw::AttribGroup::All);
    draw::bindFramebuffer(draw::FramebufferBinding::Draw, output.frame.framebuffer);
    draw::drawBuffer(draw::ColorBuffer::Attachment0);
    // The scissor test and the colour mask also limit a clear. Left as the show set them, they
    // could keep parts of the previous frame in the black border.
    draw::disable(draw::Cap::ScissorTest);
    draw::colorMask(true, true, true, true);
    draw::viewport(0, 0, output.frameWidth, output.frameHeight);
    draw::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    draw::clear(draw::ColorBufferBit);
    if (output.supersample == 1) {
        draw::bindFramebuffer(draw::FramebufferBinding::Read, screen.framebuffer);
        // Source and destination have the same size, so the pixels are moved to the centre without
        // scaling.
        draw::blitFramebuffer(0, 0, screen.width, screen.height, output.pictureX, output.pictureY,
                              output.pictureX + screen.width, output.pictureY + screen.height);
    } else {
        draw::disable(draw::Cap::Blend);
        draw::disable(draw::Cap::DepthTest);
        draw::disable(draw::Cap::Lighting);
        draw::disable(draw::Cap::Fog);
        draw::disable(draw::Cap::CullFace);
        draw::disable(draw::Cap::AlphaTest);
        draw::disable(draw::Cap::StencilTest);
        draw::activeTexture(0);
        draw::enable(draw::Cap::Texture2D);
        drawBoxFiltered(output, screen);
    }
    draw::popAttrib();
    return output.frame;
}

// Asking the first read is enough because openFrameOutput() keeps both or drops both.
bool readsPending(const FrameOutput& output) { return output.reads[0].buffer != 0; }

// After reading the frame target, the screen target is bound again as the show left it.
void rebindScreen(const FrameOutput& output, const platform::FramebufferTarget& screen) {
    if (output.frame.framebuffer) draw::bindFramebuffer(draw::FramebufferBinding::ReadAndDraw, screen.framebuffer);
}

}  // namespace

void readFrame(FrameOutput& output, const platform::FramebufferTarget& screen, std::vector<uint8_t>& rgb) {
    readScreen(composeFrame(output, screen), rgb);
    rebindScreen(output, screen);
}

void startFrameRead(FrameOutput& output, const platform::FramebufferTarget& screen) {
    if (!readsPending(output)) {
        readFrame(output, screen, output.readAtOnce);
    } else {
        // Even counts use reads[0], odd ones reads[1]. takeFrame() picks its slot from taken in
        // the same way, so frames come out in the order they went in. A third start without a take
        // would reuse the slot of the oldest waiting frame.
        startScreenRead(composeFrame(output, screen), output.reads[output.started % 2]);
        rebindScreen(output, screen);
    }
    ++output.started;
}

int framesInFlight(const FrameOutput& output) { return readsPending(output) ? 2 : 1; }

int framesWaiting(const FrameOutput& output) { return static_cast<int>(output.started - output.taken); }

bool takeFrame(FrameOutput& output, std::vector<uint8_t>& rgb) {
    if (framesWaiting(output) == 0) return false;
    draw::PendingRead& read = output.reads[output.taken % 2];
    // Advanced before the read is finished, so a frame the driver fails to deliver still counts as
    // taken and its slot becomes free.
    ++output.taken;
    if (!readsPending(output)) {
        // Exchanges the buffers instead of copying the pixels. The caller's old storage then
        // serves the next frame read.
        rgb.swap(output.readAtOnce);
        return true;
    }
    rgb.resize(static_cast<size_t>(output.frameWidth) * static_cast<size_t>(output.frameHeight) * 3);
    return draw::finishRead(read, rgb.data());
}
