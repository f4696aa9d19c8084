// What templates may set on the engine's own components: one reflection function per class,
// and the registration of them all. Field names follow the members they set.
#include "engine/templates/EngineComponents.h"

#include "engine/anim/TemplateAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/templates/ComponentRegistry.h"
#include "engine/templates/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {
// Shared by Text and LayoutGroup. Reflector::Enum passes on only an int and the names, so position
// is the link between them: UpperLeft is 0, MiddleCenter is 4 and LowerRight is 8. Reordering the
// list would change what a stored name means. As a macro it ignores the namespace around it, hence
// the #undef after its last use.
#define ANCHORS "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", \
                "LowerLeft", "LowerCenter", "LowerRight"
}  // namespace

void Canvas::Reflect(Reflector& r) {
    r.Field("m_SortingOrder", m_SortingOrder);
    r.Field("m_ScaleFactor", m_ScaleFactor);
}

void CanvasScaler::Reflect(Reflector& r) {
    // Enum copies the member into an int, lets the reflector read or change it, then casts it
    // back. One line therefore serves both loading and listing, and the cast itself checks no
    // range.
    r.Enum("m_Mode", m_Mode, {"ConstantPixelSize", "ScaleWithScreenSize"});
    r.Field("m_Reference", m_Reference);
    r.Field("m_Match", m_Match);
    r.Field("m_Constant", m_Constant);
}

void CanvasGroup::Reflect(Reflector& r) {
    r.Field("m_Alpha", m_Alpha);
    r.Field("m_Interactable", m_Interactable);
    r.Field("m_BlocksRaycasts", m_BlocksRaycasts);
    r.Field("m_IgnoreParent", m_IgnoreParent);
}

void RectMask2D::Reflect(Reflector& r) {
    r.Field("m_PaddingLeft", paddingLeft);
    r.Field("m_PaddingRight", paddingRight);
    r.Field("m_PaddingTop", paddingTop);
    r.Field("m_PaddingBottom", paddingBottom);
}

// Runs as the first step of Image, RawImage and Text, which is how those three come to have the
// m_RaycastTarget field that RegisterEngineComponents gives a default.
void Graphic::Reflect(Reflector& r) {
    r.Field("m_Color", m_Color);
    r.Field("m_RaycastTarget", m_RaycastTarget);
}

void Image::Reflect(Reflector& r) {
    // The base's fields are listed first. A name used again below would be logged by Describer and
    // left out of the type's field list, so names must be unique along the whole chain.
    Graphic::Reflect(r);
    // The template name differs from the member here, as it does for the alpha threshold at the
    // end. Renaming the member is harmless, but changing the string breaks templates that use it.
    r.Field("m_Sprite", m_SpriteAsset);
    r.Enum("m_Type", m_Type, {"Simple", "Sliced", "Filled"});
    r.Enum("m_FillMethod", m_FillMethod, {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"});
    r.Field("m_FillOrigin", m_FillOrigin);
    r.Field("m_Clockwise", m_Clockwise);
    r.Field("m_FillAmount", m_FillAmount);
    r.Field("m_PreserveAspect", m_PreserveAspect);
    r.Field("m_FillCenter", m_FillCenter);
    r.Field("m_AlphaHitTestMinimumThreshold", m_AlphaThreshold);
}

void RawImage::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("m_Texture", m_Texture);
    r.Field("m_UVRect", m_UV);
}

void Text::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("m_Text", m_Text);
    r.Field("m_FontSize", m_FontSize);
    r.Enum("m_Alignment", m_Alignment, {ANCHORS});
    r.Enum("m_HorizontalOverflow", m_HOverflow, {"Wrap", "Overflow"});
    // Index 1 is Overflow on both axes, but index 0 is Wrap horizontally and Truncate vertically,
    // so the two lists cannot be shared.
    r.Enum("m_VerticalOverflow", m_VOverflow, {"Truncate", "Overflow"});
    r.Field("m_LineSpacing", m_LineSpacing);
    r.Field("m_Bold", m_Bold);
    r.Field("m_BestFit", m_BestFit);
    r.Field("m_MinFontSize", m_MinFontSize);
}

void EventSystem::Reflect(Reflector& r) { r.Field("m_DragThreshold", m_DragThreshold); }

void Selectable::Reflect(Reflector& r) {
    r.Field("m_TargetGraphic", m_Target);
    r.Field("m_Interactable", m_Interactable);
    // The four colours sit in one struct but are listed as separate flat fields, so a template can
    // set one and leave the others alone.
    r.Field("m_NormalColor", m_Colors.normal);
    r.Field("m_HighlightedColor", m_Colors.highlighted);
    r.Field("m_PressedColor", m_Colors.pressed);
    r.Field("m_DisabledColor", m_Colors.disabled);
}

void Button::Reflect(Reflector& r) {
    Selectable::Reflect(r);
    r.Field("m_OnClick", m_OnClickCalls);
    // The member's signature selects the Method overload, and with it the argument kind stored for
    // the call. A PersistentCall with component "Button" and method "Press" ends up at this entry.
    r.Method("Press", &Button::Press);
}

void Toggle::Reflect(Reflector& r) {
    Selectable::Reflect(r);
    r.Field("m_IsOn", m_IsOn);
    // A different name from the m_TargetGraphic that Selectable lists, so a toggle exposes both
    // references.
    r.Field("m_Graphic", m_Graphic);
    r.Field("m_Group", m_Group);
}

void ToggleGroup::Reflect(Reflector& r) { r.Field("m_AllowSwitchOff", m_AllowOff); }

void Slider::Reflect(Reflector& r) {
    Selectable::Reflect(r);
    // Members are bound by reference, so no setter or clamp runs in this function, whatever order
    // the value and its range are listed in.
    r.Field("m_Value", m_Value);
    r.Field("m_MinValue", m_Min);
    r.Field("m_MaxValue", m_Max);
    r.Field("m_WholeNumbers", m_Whole);
    r.Enum("m_Direction", m_Direction, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
    r.Field("m_FillRect", m_Fill);
    r.Field("m_HandleRect", m_Handle);
}

void ScrollRect::Reflect(Reflector& r) {
    r.Field("m_Content", m_Content);
    r.Field("m_Viewport", m_Viewport);
    r.Field("m_Horizontal", m_Horizontal);
    r.Field("m_Vertical", m_Vertical);
    r.Enum("m_MovementType", m_Movement, {"Unrestricted", "Elastic", "Clamped"});
    r.Field("m_Elasticity", m_Elasticity);
    r.Field("m_Inertia", m_Inertia);
    r.Field("m_DecelerationRate", m_Deceleration);
}

void LayoutElement::Reflect(Reflector& r) {
    r.Field("m_MinWidth", minWidth);
    r.Field("m_MinHeight", minHeight);
    r.Field("m_PreferredWidth", preferredWidth);
    r.Field("m_PreferredHeight", preferredHeight);
    r.Field("m_FlexibleWidth", flexibleWidth);
    r.Field("m_FlexibleHeight", flexibleHeight);
    r.Field("m_IgnoreLayout", ignoreLayout);
}

void LayoutMark::Reflect(Reflector& r) {
    r.Field("m_Clue", clue);
    r.Field("m_FromOutside", fromOutside);
    r.Field("m_ToldApart", toldApart);
}

void LayoutGroup::Reflect(Reflector& r) {
    // One padding struct becomes four fields. RectMask2D uses the same four names without
    // conflict, since names need to be unique only within one component type.
    r.Field("m_PaddingLeft", m_Padding.left);
    r.Field("m_PaddingRight", m_Padding.right);
    r.Field("m_PaddingTop", m_Padding.top);
    r.Field("m_PaddingBottom", m_Padding.bottom);
    r.Enum("m_ChildAlignment", m_Alignment, {ANCHORS});
}

void HorizontalOrVerticalLayoutGroup::Reflect(Reflector& r) {
    LayoutGroup::Reflect(r);
    r.Field("m_Spacing", m_Spacing);
    // In both arrays index 0 is width and index 1 is height; swapping them would silently exchange
    // the axes.
    r.Field("m_ChildControlWidth", m_Control[0]);
    r.Field("m_ChildControlHeight", m_Control[1]);
    r.Field("m_ChildForceExpandWidth", m_Expand[0]);
    r.Field("m_ChildForceExpandHeight", m_Expand[1]);
}

// Adds nothing of its own, and neither does the vertical one: both types end up with the same ten
// fields, five from LayoutGroup and five from the shared base.
void HorizontalLayoutGroup::Reflect(Reflector& r) { HorizontalOrVerticalLayoutGroup::Reflect(r); }
void VerticalLayoutGroup::Reflect(Reflector& r) { HorizontalOrVerticalLayoutGroup::Reflect(r); }

void GridLayoutGroup::Reflect(Reflector& r) {
    // Calls LayoutGroup directly and not the horizontal or vertical base, so the m_Spacing below
    // is the only one in this chain.
    LayoutGroup::Reflect(r);
    r.Field("m_CellSize", m_Cell);
    r.Field("m_Spacing", m_Spacing);
    // In this order the index splits into two bits: 1 for right and 2 for lower, which makes
    // LowerRight 3.
    r.Enum("m_StartCorner", m_Corner, {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
    r.Enum("m_StartAxis", m_StartAxis, {"Horizontal", "Vertical"});
    r.Enum("m_Constraint", m_Constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
    r.Field("m_ConstraintCount", m_Count);
}

void ContentSizeFitter::Reflect(Reflector& r) {
    // Index 0 is the horizontal axis and 1 the vertical, and both take the same three names in the
    // same order.
    r.Enum("m_HorizontalFit", m_Fit[0], {"Unconstrained", "MinSize", "PreferredSize"});
    r.Enum("m_VerticalFit", m_Fit[1], {"Unconstrained", "MinSize", "PreferredSize"});
}

void AudioSource::Reflect(Reflector& r) {
    r.Field("m_Clip", m_Clip);
    r.Field("m_Loop", m_Loop);
    r.Field("m_Volume", m_Volume);
    r.Field("m_Mute", m_Mute);
    r.Field("m_Pitch", m_Pitch);
    r.Field("m_PlayOnAwake", m_PlayOnAwake);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
}

// Register needs a Reflect on every type. An empty one still gives a type that can be created by
// name, with no fields or methods.
void AudioListener::Reflect(Reflector&) {}

void Rigidbody2D::Reflect(Reflector& r) {
    r.Enum("m_BodyType", m_Type, {"Dynamic", "Kinematic", "Static"});
    r.Field("m_GravityScale", m_GravityScale);
    r.Field("m_LinearDamping", m_LinearDamping);
    r.Field("m_AngularDamping", m_AngularDamping);
    r.Field("m_Simulated", m_Simulated);
    // The template's m_Mass is stored in m_MassOverride, one of the places where the two names
    // differ.
    r.Field("m_Mass", m_MassOverride);
    r.Field("m_FreezeRotation", m_FreezeRotation);
}

// Not registered under its own name here; the circle and box colliders call it first, then add
// their shape.
void Collider2D::Reflect(Reflector& r) {
    r.Field("m_IsTrigger", m_IsTrigger);
    r.Field("m_Offset", m_Offset);
    r.Field("m_Density", m_Density);
    r.Field("m_Friction", m_Friction);
    r.Field("m_Bounciness", m_Bounciness);
}

void CircleCollider2D::Reflect(Reflector& r) {
    Collider2D::Reflect(r);
    r.Field("m_Radius", m_Radius);
}

void BoxCollider2D::Reflect(Reflector& r) {
    Collider2D::Reflect(r);
    r.Field("m_Size", m_Size);
}

#undef ANCHORS

// Types come first and template defaults last, because SetTemplateDefaults looks the type up by
// name and only logs an error when it is absent.
void RegisterEngineComponents() {
    auto& reg = ComponentRegistry::Instance();
    // Canvas is the first type registered below, so finding it means an earlier call was made.
    // Without this check a second call would replace every entry and lose defaults set on them
    // since. Keep the name here in step with the first registration.
    if (reg.Find("Canvas")) return;
    // Each Register call default-constructs one probe of a non-abstract class and destroys it
    // after listing its fields and methods, so these constructors run here, outside any template.
    // A new component needs a line in this block before templates can name it.
    reg.Register<Canvas>("Canvas");
    reg.Register<CanvasScaler>("CanvasScaler");
    reg.Register<CanvasGroup>("CanvasGroup");
    reg.Register<RectMask2D>("RectMask2D");
    reg.Register<Image>("Image");
    reg.Register<RawImage>("RawImage");
    reg.Register<Text>("Text");
    reg.Register<EventSystem>("EventSystem");
    reg.Register<EventTrigger>("EventTrigger");
    reg.Register<Button>("Button");
    reg.Register<Toggle>("Toggle");
    reg.Register<ToggleGroup>("ToggleGroup");
    reg.Register<Slider>("Slider");
    reg.Register<ScrollRect>("ScrollRect");
    reg.Register<LayoutElement>("LayoutElement");
    reg.Register<LayoutMark>("LayoutMark");
    reg.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    reg.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    reg.Register<GridLayoutGroup>("GridLayoutGroup");
    reg.Register<ContentSizeFitter>("ContentSizeFitter");
    reg.Register<AudioSource>("AudioSource");
    reg.Register<AudioListener>("AudioListener");
    reg.Register<Rigidbody2D>("Rigidbody2D");
    reg.Register<CircleCollider2D>("CircleCollider2D");
    reg.Register<BoxCollider2D>("BoxCollider2D");
    reg.Register<TemplateAnimation>("TemplateAnimation");
    // Most pictures and texts in a template are decoration: they take touches only when the
    // template says "m_RaycastTarget": true.
    for (const char* graphic : {"Image", "RawImage", "Text"}) reg.SetTemplateDefaults(graphic, {{"m_RaycastTarget", false}});
}

}  // namespace engine
