#pragma once
// Character controller: an upright capsule moved by code. move() sweeps it through the world,
// sliding along what it hits, and tells the object's components about every collider touched.
#include "engine/physics/collider.h"

namespace fh {

class CharacterController;

// One collider touched during a move (sent to onControllerColliderHit).
struct ControllerHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;  // never none during the callback
  Vec3 point;                    // world contact point
  Vec3 normal;                   // surface normal at the point, towards the controller
  Vec3 moveDirection;            // normalized direction of the move() that touched it
  float moveLength = 0;          // length of that move
  GameObject& gameObject() const { return collider->gameObject(); }
  Transform& transform() const { return collider->transform(); }
};

class CharacterController : public Collider {
  FH_COMPONENT(CharacterController, Collider)
public:
  float radius = 0.5f;
  float height = 2.0f;      // end to end, caps included
  float skinWidth = 0.02f;  // gap kept between the capsule and what it touches
  float slopeLimit = 45.0f; // degrees; a hit at most this steep counts as ground

  // Moves by `motion` (world units), sliding along solid colliders and other controllers.
  // Ignored (with a log error) when not finite; ignored when the controller is not usable.
  void move(Vec3 motion);
  // Whether the last move touched ground below.
  bool isGrounded() const { return grounded_; }
  // Velocity of the last move (motion actually made / frame time).
  Vec3 velocity() const { return velocity_; }
  // World position of the capsule's centre.
  Vec3 worldCenter() const;

  ShapeParams shapeParams() const override;
  void onEnabled() override;
  static void reflect(Reflect<CharacterController>& r);

private:
  bool grounded_ = false;
  Vec3 velocity_{};
};

}  // namespace fh
