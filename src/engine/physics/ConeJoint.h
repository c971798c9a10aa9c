#pragma once
// For the physics layer's own sources only, like PhysicsInternal.h.
#include "engine/physics/PhysicsInternal.h"

namespace tiltyard::physics {

// A ball joint whose twist axis (its frame's x) swings at most `swing` away from the connected
// frame's and turns about itself at most `twist` either way: a cone-twist joint with a round
// cone and hard limits. A limit costs the solver a row only while it is reached; Bullet's own
// cone-twist works its general (elliptic, soft) cone out twice a step and costs a thrown
// rider's joints several times as much. Without a second body the joint holds to the world.
class ConeJoint final : public btTypedConstraint {
public:
    ConeJoint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);
    ConeJoint(btRigidBody& a, const btTransform& frameA);

    void setFrames(const btTransform& frameA, const btTransform& frameB);
    void setLimit(btScalar swing, btScalar twist);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    // How far past its limits the bodies' placements are now (radians; twist signed, 0 within
    // a limit), and the world axes the solver turns them back about.
    struct Angles {
        btScalar swingPast = 0, twistPast = 0;
        btVector3 swingAxis, twistAxis;
    };
    Angles Measure() const;

private:
    btTransform frameA_, frameB_;
    btScalar swingLimit_ = 0, twistLimit_ = 0;
    // The limits as the cheap tests within them take them: cos swing, tan (twist / 2).
    btScalar cosSwing_ = 1, tanHalfTwist_ = 0;
    Angles now_;  // measured for the step's rows, which Bullet asks for right after their count
};

}  // namespace tiltyard::physics
