-- Effect: the cloud over a title character suffering a power-down; it follows the character and
-- goes when the power-down's active phase ends.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "DrawableCptGD" },
	},
}
