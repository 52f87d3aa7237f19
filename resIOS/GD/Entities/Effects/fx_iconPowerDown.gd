-- Effect: the power-down icon over a victim, attached to it as its child "fx_iconPowerDown" and
-- lifted 2 units above it; its view shows the power-down's type for 1200 ms, after which the icon
-- is removed (the time-out is a last resort).
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "ParentTransformCptGD" },
		{ __type__ = "ViewTransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{
			__type__ = "DrawableCptGD",
			name = "fx_iconPowerDown_set",
		},
		{
			__type__ = "PowerDownOverPlayerCptGD",
			verticalOffset = 2.0,
		},
		{
			__type__ = "AutoKillCptGD",
			timeOut = 1.5,
		},
	},
}
