/*
 * Supplies empty default bodies, so DisplayAreaLayer can inherit featureEnd() without overriding
 * it.
 */
#include "Home/FeatureDelegare.h"

FeatureDelegare::~FeatureDelegare() = default;

void FeatureDelegare::featureEnd() {}
