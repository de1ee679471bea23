// Callback interface shared by the story grid and the featured carousel.
// Nothing calls featureEnd() today; it stays so both sides keep one base.
#pragma once

class FeatureDelegare {
public:
    virtual ~FeatureDelegare();
    virtual void featureEnd();
};
