// The display's audio output device: it turns what should sound (widget presses, machine-key
// feedback, machine events, the clock's alarm, the service screens' test sound) into play
// requests CMsgAODStartPlayingWaveFile (the numbered sound, repeat 1) for the machine's audio
// output driver. Each sound event takes its sound number from a beep-type parameter of the set
// "UIIBeepTypes"; parameter 84 switches audio output on and off. A set that cannot be loaded
// costs only the sounds (an Error line; the start goes on).
//
//   sound event 0..9 -> parameter 86, 85, 94, 110, 88, 93, 96, 87, 95, 101 (101 is a switch: not
//   0 plays sound 12)
//   sound number 1..8, 12: played while output is on; 9: played always; 10 / 11: start / stop
//   the test sound (sound 1 every 200 ms, whatever the switch says); 0 and 13 on: nothing
//
// One device per process (a second is a failed check); the static operations do nothing while
// none exists. The device is a thing of the main application on the window thread; started, its
// statechart holds idle and playTestSound.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/AODI/AudioOutputMessages.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/VFMI/IKeyCodeHandler.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIReactive.h"

namespace UICUtil {

class CUIAudioOutputDevice : public UICI::IUIReactiveAndMsgHandler,
                             public ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastReceiver,
                             public PARI::CPublicParamSetPacker::CPublicParamSetPackerCB,
                             public AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileSender {
public:
    static constexpr const char* kBeepTypes = "UIIBeepTypes";
    static constexpr std::int32_t kOutputIsOn = 84;
    static constexpr std::int32_t kFabricMovedTooFast = 101;
    static constexpr std::uint32_t kTestSound = 1;
    static constexpr std::uint32_t kAlwaysSound = 9;
    static constexpr std::uint32_t kTestSoundOn = 10;
    static constexpr std::uint32_t kTestSoundOff = 11;
    static constexpr std::uint32_t kSwitchSound = 12;
    static constexpr std::int32_t kTestSoundPeriodMs = 200;

    // Plays the sound event of the pressed widget's step value (0 without a widget).
    class CKeyStrokeAction : public UICI::IUIAction {
    public:
        explicit CKeyStrokeAction(CUIAudioOutputDevice* device);
        void execute(PegThing* source) override;
        void execute(float value) override;

    private:
        CUIAudioOutputDevice* m_device;
    };

    // Plays one sound number.
    class CActionPlaySound : public UICI::IUIAction {
    public:
        CActionPlaySound(CUIAudioOutputDevice* device, std::int32_t sound);
        void execute(float value) override;
        std::int32_t getSound() const { return m_sound; }

    private:
        CUIAudioOutputDevice* m_device;
        std::int32_t m_sound;
    };

    // The machine keys' click: a press plays sound event 0.
    class CVFMAudioFeedBack : public VFMI::IAudioFeedback {
    public:
        explicit CVFMAudioFeedBack(CUIAudioOutputDevice* device);
        void playFeedback(std::uint8_t sound) override;

    private:
        CUIAudioOutputDevice* m_device;
    };

    // The sub-states of started.
    enum ETestSound { kIdle = kStateCount, kPlayTestSound };

    explicit CUIAudioOutputDevice(OXF::OMThread* thread);
    ~CUIAudioOutputDevice() override;

    static CUIAudioOutputDevice* getInstance();
    // True without a device, without a bool in parameter 84, or when 84 is true.
    static bool isAudioOutputOn();
    static void playSoundForEvent(std::uint32_t soundEvent);
    static void playSound(std::uint32_t sound);
    // A new, uncounted action for the sound; null without a device.
    static CActionPlaySound* createActionPlaySound(std::int32_t sound);
    // The beep-type parameter of a sound event, -1 above 9.
    static std::int32_t parameterOfEvent(std::uint32_t soundEvent);

    std::string getName() const override { return "CUIAudioOutputDevice"; }
    bool create() override;
    bool startOnThread(OXF::OMThread* thread) override;
    bool loadParameters() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override {}
    void onTerminate() override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

    void receive(const ASLI::CMsgASLFabricMovedTooFast& message) override;
    // Plays the requested sound as a preview and keeps the request.
    MMU::CRcPtr<PARI::CParameter> filterChangeRequest(const MMU::CRcPtr<PARI::CParameter>& request) override;

    PARI::CPublicParamSetPacker& getBeepTypes() const { return *m_beepTypes; }
    CKeyStrokeAction* getKeyStrokeAction() const { return m_keyStrokeAction; }
    CVFMAudioFeedBack* getAudioFeedback() const { return m_audioFeedback.get(); }
    VFMI::IKeyCodeHandler* getKeyCodeHandler() const { return m_keyCodeHandler.get(); }
    ETestSound getTestSoundState() const { return isIn(kPlayTestSound) ? kPlayTestSound : kIdle; }
    // Deletes the parameter set of a device that outlives the UI (at the exit of the process).
    void dropBeepTypesAtExit();

private:
    // The life cycle's rows and the test sound's, in started.
    static const UICI::CUIReactiveRows& chartRows();

    // The play request (repeat 1).
    void sendPlayRequest(std::uint32_t sound);
    // The statechart's actions.
    void scheduleTestSound();
    void cancelTestSound();
    void playTestSound();

    std::unique_ptr<VFMI::IKeyCodeHandler> m_keyCodeHandler;
    CKeyStrokeAction* m_keyStrokeAction = nullptr;
    std::unique_ptr<PARI::CPublicParamSetPacker> m_beepTypes;
    std::unique_ptr<CVFMAudioFeedBack> m_audioFeedback;
    OXF::IOxfTimeout* m_testSoundTimeout = nullptr;
};

}  // namespace UICUtil
