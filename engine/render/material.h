#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

enum class BlendMode {
    Opaque,
    // Blended by the colour's alpha, drawn after the opaque objects, back to front.
    Transparent,
};

// How a surface looks. Shared between renderers (the bridge swaps three of them around); a
// renderer's own copy comes from MeshRenderer::material().
class Material {
  public:
    Material() = default;
    explicit Material(Color main_color, BlendMode blend_mode = BlendMode::Opaque,
                      std::string material_name = "material")
        : name(std::move(material_name)), color(main_color), blend(blend_mode) {}

    std::string name = "material";
    // The main colour, also the property "_Color".
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    BlendMode blend = BlendMode::Opaque;
    // 0 is lit by the scene's light; 1 shows the colour as it is (lasers, lines, lamps).
    float emission = 0.0f;
    // Drawn from both sides (glass seen from below).
    bool double_sided = false;
    bool receive_fog = true;

    bool is_transparent() const { return blend == BlendMode::Transparent; }

    // Named colour properties; "_Color" is the main colour.
    void set_color(std::string_view property, const Color& value);
    // An unknown property logs a warning and reads as transparent black.
    Color get_color(std::string_view property) const;
    bool has_property(std::string_view property) const;
    void set_float(std::string_view property, float value);
    float get_float(std::string_view property) const;

    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }
    static std::shared_ptr<Material> create(const Color& main_color, BlendMode blend_mode = BlendMode::Opaque,
                                            std::string material_name = "material") {
        return std::make_shared<Material>(main_color, blend_mode, std::move(material_name));
    }

  private:
    std::vector<std::pair<std::string, Color>> m_colors;
    std::vector<std::pair<std::string, float>> m_floats;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace pp
