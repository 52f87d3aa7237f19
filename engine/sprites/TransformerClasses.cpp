/*
 * Hands a class set the descriptions of the transformers and path records that sprite data may
 * name, by walking one local table from top to bottom. A class joins by getting an include and a
 * table entry here.
 */
#include "engine/sprites/TransformerClasses.h"

#include "engine/sprites/Accelerator.h"
#include "engine/sprites/AffineTranslateXY.h"
#include "engine/sprites/CancelRotationsTransformer.h"
#include "engine/sprites/EventTransformer.h"
#include "engine/sprites/Fader.h"
#include "engine/sprites/IncrementalRotator.h"
#include "engine/sprites/IncrementalTargetV.h"
#include "engine/sprites/Sinusoidal.h"
#include "engine/sprites/Translator.h"

namespace Kesto {

void registerTransformerClasses(ClassesSet& set) {
    // A transformer left out of this table is not registered by this call, and a list being read
    // drops entries whose class the set does not know. The order of the entries is the order of
    // registration.
    Reflective::ClassDesc* const classes[] = {
        &Translator::classDesc(),
        &AngleZFader::classDesc(),
        &CancelRotationsTransformer::classDesc(),
        &GreenFader::classDesc(),
        &BlueFader::classDesc(),
        &RedFader::classDesc(),
        &AlphaFader::classDesc(),
        &RGBFader::classDesc(),
        &GreenSinusoidal::classDesc(),
        &BlueSinusoidal::classDesc(),
        &RedSinusoidal::classDesc(),
        &AlphaSinusoidal::classDesc(),
        &RGBSinusoidal::classDesc(),
        &TranslatorXSinusoidal::classDesc(),
        &TranslatorYSinusoidal::classDesc(),
        &SpeedFader::classDesc(),
        &ScaleXFader::classDesc(),
        &ScaleYFader::classDesc(),
        &ScaleXYFader::classDesc(),
        &ScaleXSinusoidal::classDesc(),
        &ScaleYSinusoidal::classDesc(),
        &ScaleXYSinusoidal::classDesc(),
        &AffineTranslateXY::classDesc(),
        &AffineTranslatePath::classDesc(),
        &AffineTranslatePathPoint::classDesc(),
        &AngleZSinusoidal::classDesc(),
        &RotatorFader::classDesc(),
        &SpriteSetStateTransformer::classDesc(),
        &SpriteStartSubElementTransformer::classDesc(),
        &IncrementalTargetAlpha::classDesc(),
        &IncrementalTargetScaleX::classDesc(),
        &IncrementalTargetScaleY::classDesc(),
        &IncrementalTargetAngleZ::classDesc(),
        &IncrementalRotator::classDesc(),
        &Accelerator::classDesc(),
    };
    // Only the table is local. The set receives the address of each class's own description, so
    // nothing it is given points into the array that goes away on return.
    for (Reflective::ClassDesc* desc : classes) set.registerClass(desc);
}

} // namespace Kesto
