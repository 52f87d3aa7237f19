#pragma once
// Sub-images: the basic picture of the sprite system, a rectangle of a texture file (an atlas)
// drawn with an anchor point and a scale. A simple image is the same picture described by a file
// name and a size, covering the image from its top-left corner. Their view shows the picture
// while it is visible and never finishes by itself.

#include "engine/sprites/Drawable.h"

#include <string>

namespace Kesto {

class Texture;

class SubImage : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    SubImage() = default;
    ~SubImage() override;

    // Takes the texture of the image name (one use and one load).
    void load() override;
    // Gives the texture back.
    void unload() override;
    void reflect(ReflectiveFunctor& functor) override;
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }

    // A quad from -anchor x scale, of the clip size x scale, from the clip rectangle's texels.
    void draw(Graphic* graphic) override;
    // Without a graphic: the integer edges (scale ignored, edges included); with one: the scaled
    // rectangle taken through the graphic's matrix.
    bool hitTest(Graphic* graphic, float x, float y) override;
    AARectangle getBounds() override;

    // Edges derived from the anchor (truncated toward zero) and the clip size.
    int32_t getLeft() const;
    int32_t getTop() const;
    int32_t getRight() const;
    int32_t getBottom() const;

    void setImageName(const std::string& name) { m_imageName = name; }
    const std::string& getImageName() const { return m_imageName; }
    // The rectangle in texels: left, top, right and bottom edges.
    void setClip(int32_t x, int32_t y, int32_t right, int32_t bottom);
    int32_t getClipX() const { return m_clipX; }
    int32_t getClipY() const { return m_clipY; }
    int32_t getClipRight() const { return m_clipRight; }
    int32_t getClipBottom() const { return m_clipBottom; }
    void setAnchor(float x, float y) { m_anchorX = x, m_anchorY = y; }
    float getAnchorX() const { return m_anchorX; }
    float getAnchorY() const { return m_anchorY; }
    void setScale(float x, float y) { m_scaleX = x, m_scaleY = y; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getAlpha() const { return m_alpha; }
    Texture* getTexture() const { return m_texture; }

protected:
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    Texture* m_texture = nullptr;
    std::string m_imageName;
    int32_t m_clipX = 0;
    int32_t m_clipY = 0;
    int32_t m_clipRight = 0;
    int32_t m_clipBottom = 0;
    float m_anchorX = 0.0f;
    float m_anchorY = 0.0f;
    float m_alpha = 1.0f;
};

// The whole image from its top-left corner: only "name", "width" and "height" are reflected.
class SimpleImage : public SubImage {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
};

class SubImageView : public View {
public:
    // Takes one use of the image.
    explicit SubImageView(SubImage* image);
    ~SubImageView() override;

    void load() override;
    void unload() override;
    int32_t execute(int64_t dt) override {
        (void)dt;
        return -1;
    }
    void paint(Graphic* graphic) override;
    Drawable* getDrawable() override { return m_image; }

private:
    SubImage* m_image;
};

} // namespace Kesto
