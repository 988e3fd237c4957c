/*
 * Creates the objects the work scenes are put together from and returns a reference to the part a
 * caller goes on adjusting. Each helper works in the engine it is given, either directly or
 * through its parent object. Labels and buttons count their positions in the units WorkCanvas sets
 * up, so a scene makes its canvas first and hangs them under it.
 */
#include "authoring/AuthoringKit.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::Authoring {

using namespace Platform;

Camera& WorkCamera(Engine& engine, const glm::vec3& position, const glm::vec3& euler, float farClip) {
    SceneObject& object = engine.createObject("RealCamera");
    object.setTag("MainCamera");
    object.transform().setPosition(position);
    object.transform().setEulerAngles(euler);
    Camera& camera = object.addComponent<Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClip = farClip;
    camera.setSkyGradient({0.32f, 0.52f, 0.82f, 1.0f}, {0.78f, 0.86f, 0.94f, 1.0f},
                          {0.55f, 0.62f, 0.7f, 1.0f});
    // The sun is an object of its own, not a child of the camera, so a scene that parents the
    // camera to a moving rig keeps a steady light direction.
    SceneObject& sun = engine.createObject("Sun");
    sun.transform().setEulerAngles({50.0f, -30.0f, 0.0f});
    Light& light = sun.addComponent<Light>();
    light.intensity = 1.1f;
    return camera;
}

SceneObject& WorkCanvas(Engine& engine, const std::string& name) {
    SceneObject& object = engine.createObject(name);
    object.addComponent<RectTransform>().setSize({1280.0f, 720.0f});
    Canvas& canvas = object.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // Keep equal to the rect size above: children are laid out in these units and then scaled to
    // the screen.
    canvas.referenceResolution = {1280.0f, 720.0f};
    return object;
}

Text& Label(SceneObject& parent, const std::string& name, const std::string& text, glm::vec2 anchor,
            glm::vec2 position, glm::vec2 size, int fontSize) {
    SceneObject& object = parent.engine().createObject(name, &parent.transform());
    object.addComponent<RectTransform>().place(anchor, position, size);
    Text& label = object.addComponent<Text>(text);
    label.setFontSize(fontSize);
    label.setColor(kLabel);
    label.wrap = false;
    label.raycastTarget = false;
    return label;
}

Button& WorkButton(SceneObject& parent, const std::string& name, const std::string& caption, glm::vec2 anchor,
                   glm::vec2 position, std::function<void()> action, glm::vec2 size) {
    SceneObject& object = parent.engine().createObject(name, &parent.transform());
    object.addComponent<RectTransform>().place(anchor, position, size);
    object.addComponent<Image>().setColor(kButton);
    Button& button = object.addComponent<Button>();
    // The listener outlives this call, so whatever the action captures by pointer must live as
    // long as the button can be clicked.
    button.onClick.addListener(std::move(action));
    SceneObject& captionObject = parent.engine().createObject("Label", &object.transform());
    captionObject.addComponent<RectTransform>().stretch();
    Text& text = captionObject.addComponent<Text>(caption);
    text.setFontSize(26);
    text.setColor(kLabel);
    text.wrap = false;
    // The caption covers the whole button; as a raycast target it would lie in front of the image
    // that should take the click.
    text.raycastTarget = false;
    text.alignment = TextAnchor::MiddleCenter;
    return button;
}

} // namespace Corvane::Velomir::Authoring
