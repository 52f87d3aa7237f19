-- The jelly wave of a music beat.
GD =
{
	components =
	{
		{
			__type__ = "HeartBeatFXCptGD",
			delay = 0,
			speed = 0.03,
			fxName = "heartBeat",
			radius = 22.0,
		},
	},
}
