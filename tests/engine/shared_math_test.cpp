#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

// The math functions a match computes with are the program's own (built from musl's sources),
// so that every build rounds them alike; the system's libm rounds some in the last bit
// differently. These tests look at what the dynamic linker hands out, and at what Debian's
// shared Bullet computes with.

namespace {

int ProgramMarker() { return 1; }

const void* ObjectBase(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

}  // namespace

TEST(SharedMath, EveryFunctionResolvesToTheProgramsOwn) {
    const void* program = ObjectBase(reinterpret_cast<const void*>(&ProgramMarker));
    ASSERT_NE(program, nullptr);
    for (const char* name : {"sinf", "cosf", "sincosf", "tanf", "atan2f", "atanf", "acosf", "asinf", "expf", "exp2f",
                             "logf", "log2f", "powf", "sin", "cos", "sincos", "tan", "atan2", "atan", "acos", "asin"}) {
        const void* global = dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(global, nullptr) << name;
        // The global lookup is the one a shared library's call goes through.
        EXPECT_EQ(ObjectBase(global), program) << name << " resolves outside the program";
        // And the system still has its own, which is what the program replaces.
        const void* system = dlsym(RTLD_NEXT, name);
        EXPECT_NE(system, nullptr) << name;
        EXPECT_NE(system, global) << name;
    }
}

namespace {

using FloatFn = float (*)(float);

// Bullet's exponential map (btTransformUtil::integrateTransform, an angle within its limit and
// above its small-angle branch) from a resting orientation, with the sine and cosine given.
btMatrix3x3 Integrated(const btVector3& angvel, btScalar dt, FloatFn sine, FloatFn cosine) {
    const btScalar angle = btSqrt(angvel.length2());
    const btVector3 axis = angvel * (sine(btScalar(0.5) * angle * dt) / angle);
    btQuaternion orn = btQuaternion(axis.x(), axis.y(), axis.z(), cosine(angle * dt * btScalar(0.5))) * btQuaternion::getIdentity();
    orn.safeNormalize();
    btMatrix3x3 basis;
    basis.setRotation(orn);
    return basis;
}

bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int r = 0; r < 3; ++r)
        if (std::memcmp(&a[r], &b[r], 3 * sizeof(btScalar)) != 0) return false;
    return true;
}

}  // namespace

TEST(SharedMath, BulletsSharedLibraryComputesWithTheProgramsFunctions) {
    const auto systemSin = reinterpret_cast<FloatFn>(dlsym(RTLD_NEXT, "sinf"));
    const auto systemCos = reinterpret_cast<FloatFn>(dlsym(RTLD_NEXT, "cosf"));
    ASSERT_TRUE(systemSin && systemCos);
    const FloatFn ownSin = [](float x) { return std::sin(x); };
    const FloatFn ownCos = [](float x) { return std::cos(x); };

    btSphereShape shape(0.5f);
    btRigidBody body(1, nullptr, &shape, btVector3(1, 1, 1));
    const btScalar dt = 1.0f / 60;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-20, 20);
    int telling = 0;  // spins whose step the two implementations round differently
    for (int i = 0; i < 20000 && telling < 50; ++i) {
        const btVector3 spin(component(random), component(random), component(random));
        const btScalar angle = spin.length();
        if (angle < 0.01f || angle * dt > SIMD_HALF_PI * 0.5f) continue;
        const btMatrix3x3 own = Integrated(spin, dt, ownSin, ownCos);
        if (SameBits(own, Integrated(spin, dt, systemSin, systemCos))) continue;
        ++telling;
        body.setAngularVelocity(spin);
        btTransform predicted;
        body.predictIntegratedTransform(dt, predicted);
        EXPECT_TRUE(SameBits(predicted.getBasis(), own)) << "spin " << spin.x() << ", " << spin.y() << ", " << spin.z();
    }
    EXPECT_GE(telling, 50) << "too few spins that the system's sine and cosine round differently";
}
