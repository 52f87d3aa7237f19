-- Global gameplay and presentation tuning.
params =
{
	winScreenApparitionDelay = 1500,
	deadZoneSizeCm = 1.0,
	deadZoneSizeCmSwipe = 0.1,
	deadZoneSizePixels = 100.0,
	deadZoneSizePixelsSwipe = 10.0,
	deadZoneFramesDelay = 30,
	gulperAISearchRadius = 15.0,
	gulperAIUTurnDistThreshold = 5.0,
	roselTilesPrediction = 4,
	cyraTilesPrediction = 2,
	zoomedCamDeltaY = 2.0,
	zoomedCamDist = 5.0,
	zoomedCamAngle = 15.0,
	zoomCamDuration = 1000,
	multiSmoothLerpValue = 1.0,
	multiSmoothTeleportThresholdMin = 0.05,
	multiSmoothTeleportThresholdMax = 4.5,
	multiSmoothMaxLatencyPrediction = 100,
}
