#pragma once
// One digit picture of a party room code: child "value" of a digit bundle, nothing for an empty
// place (-1). Style 1 draws the blue digits of the keypad and the entry field ("Blue_Digit_Number"),
// style 0 the white digits of the room banner ("White_Digit_Number"); any other style draws nothing.

#include "engine/graphics/GameElement.h"

#include <cstdint>

class RoomDigit : public Kesto::GameElement {
public:
    enum Style : int32_t { kWhite = 0,
                           kBlue = 1 };

    explicit RoomDigit(int32_t style);
    ~RoomDigit() override;
    RoomDigit(const RoomDigit&) = delete;
    RoomDigit& operator=(const RoomDigit&) = delete;

    void load() override;
    void unload() override;
    // A value below 0 stops the picture (nothing shows); otherwise it starts on child "value".
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    Kesto::AARectangle getBoundingBox() override;

    // The value, then started to show it (or to show nothing for -1).
    void show(int32_t value);
    void setValue(int32_t value) { m_value = value; }
    int32_t getValue() const { return m_value; }
    // Whether the picture is shown; the picture itself (none for an unknown style or name).
    bool isShown() const;
    Kesto::GameElement* getView() const { return m_view; }

private:
    Kesto::GameElement* m_view = nullptr; // owned
    int32_t m_value = -1;
    bool m_shown = false;
};
