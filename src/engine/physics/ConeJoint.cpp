#include "engine/physics/ConeJoint.h"

#include <algorithm>

namespace tiltyard::physics {

namespace {

// None of Bullet's own kinds, so nothing in Bullet takes it for one of its joints.
constexpr btTypedConstraintType kOwnKind = MAX_CONSTRAINT_TYPE;
// Bullet's cone-twist default: a limit overstepped is made good at 0.3 of the way a step.
constexpr btScalar kLimitBias = 0.3f;

void SetAngularRow(btTypedConstraint::btConstraintInfo2& info, int row, const btVector3& axis, btScalar error) {
    const int at = row * info.rowskip;
    for (int i = 0; i < 3; ++i) {
        info.m_J1angularAxis[at + i] = axis[i];
        info.m_J2angularAxis[at + i] = -axis[i];
    }
    info.m_constraintError[at] = info.fps * kLimitBias * error;
    // It only pushes back.
    info.m_lowerLimit[at] = 0;
    info.m_upperLimit[at] = SIMD_INFINITY;
}

}  // namespace

ConeJoint::ConeJoint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
    : btTypedConstraint(kOwnKind, a, b), frameA_(frameA), frameB_(frameB) {}

ConeJoint::ConeJoint(btRigidBody& a, const btTransform& frameA)
    : btTypedConstraint(kOwnKind, a), frameA_(frameA), frameB_(a.getCenterOfMassTransform() * frameA) {}

void ConeJoint::setFrames(const btTransform& frameA, const btTransform& frameB) {
    frameA_ = frameA;
    frameB_ = frameB;
}

void ConeJoint::setLimit(btScalar swing, btScalar twist) {
    swingLimit_ = std::max(swing, btScalar(0));
    twistLimit_ = std::max(twist, btScalar(0));
    cosSwing_ = swingLimit_ < SIMD_PI ? btCos(swingLimit_) : -1;
    tanHalfTwist_ = twistLimit_ < SIMD_PI ? btTan(twistLimit_ / 2) : SIMD_INFINITY;
}

ConeJoint::Angles ConeJoint::Measure() const {
    const btMatrix3x3 a = m_rbA.getCenterOfMassTransform().getBasis() * frameA_.getBasis();
    const btMatrix3x3 b = m_rbB.getCenterOfMassTransform().getBasis() * frameB_.getBasis();
    const btVector3 xA = a.getColumn(0), yA = a.getColumn(1), zA = a.getColumn(2);
    const btVector3 xB = b.getColumn(0), yB = b.getColumn(1), zB = b.getColumn(2);
    Angles out;
    // Most steps find both within their limits, told apart without an angle worked out.
    const btScalar cosSwing = xA.dot(xB);
    if (cosSwing < cosSwing_) {
        out.swingPast = std::max(btAcos(std::max(cosSwing, btScalar(-1))) - swingLimit_, btScalar(0));
        // Turning A about xA x xB brings its axis back towards B's.
        const btVector3 back = xA.cross(xB);
        out.swingAxis = back.length2() > SIMD_EPSILON ? back.normalized() : yA;
    }
    // A's frame in B's, R = Bᵀ A, holds its turn about x as a quaternion would, 2 atan2(qx, qw),
    // with 4 qx qw = R21 - R12 and 4 qw² = 1 + trace R >= 0: no quaternion needs working out.
    const btScalar sine = zB.dot(yA) - yB.dot(zA);
    const btScalar cosine = 1 + cosSwing + yA.dot(yB) + zA.dot(zB);
    if (btFabs(sine) > std::max(cosine, btScalar(0)) * tanHalfTwist_) {
        const btScalar twist = 2 * btAtan2(sine, cosine);
        out.twistPast = twist > 0 ? std::max(twist - twistLimit_, btScalar(0)) : std::min(twist + twistLimit_, btScalar(0));
        const btVector3 mid = xA + xB;
        out.twistAxis = mid.length2() > SIMD_EPSILON ? mid.normalized() : xA;
    }
    return out;
}

void ConeJoint::getInfo1(btConstraintInfo1* info) {
    now_ = Measure();
    info->m_numConstraintRows = 3;
    info->nub = 3;
    for (btScalar past : {now_.swingPast, now_.twistPast})
        if (past != 0) {
            ++info->m_numConstraintRows;
            --info->nub;
        }
}

void ConeJoint::getInfo2(btConstraintInfo2* info) {
    // The pivots meet, as in Bullet's ball joint: three rows, one a world axis.
    const btTransform& bodyA = m_rbA.getCenterOfMassTransform();
    const btTransform& bodyB = m_rbB.getCenterOfMassTransform();
    const int skip = info->rowskip;
    const btVector3 a = bodyA.getBasis() * frameA_.getOrigin();
    const btVector3 b = bodyB.getBasis() * frameB_.getOrigin();
    for (int i = 0; i < 3; ++i) {
        info->m_J1linearAxis[i * skip + i] = 1;
        info->m_J2linearAxis[i * skip + i] = -1;
    }
    (-a).getSkewSymmetricMatrix(reinterpret_cast<btVector3*>(info->m_J1angularAxis),
                                reinterpret_cast<btVector3*>(info->m_J1angularAxis + skip),
                                reinterpret_cast<btVector3*>(info->m_J1angularAxis + 2 * skip));
    b.getSkewSymmetricMatrix(reinterpret_cast<btVector3*>(info->m_J2angularAxis),
                             reinterpret_cast<btVector3*>(info->m_J2angularAxis + skip),
                             reinterpret_cast<btVector3*>(info->m_J2angularAxis + 2 * skip));
    const btScalar k = info->fps * info->erp;
    const btVector3 gap = (b + bodyB.getOrigin()) - (a + bodyA.getOrigin());
    for (int i = 0; i < 3; ++i) info->m_constraintError[i * skip] = k * gap[i];

    // The limits found reached when the rows were counted, pushing back only.
    int row = 3;
    if (now_.swingPast != 0) SetAngularRow(*info, row++, now_.swingAxis, now_.swingPast);
    if (now_.twistPast > 0)
        SetAngularRow(*info, row, -now_.twistAxis, now_.twistPast);
    else if (now_.twistPast < 0)
        SetAngularRow(*info, row, now_.twistAxis, -now_.twistPast);
}

}  // namespace tiltyard::physics
